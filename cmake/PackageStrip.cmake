# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files it is about to pack: removes the sections
# that only name the compiler (.comment, .note) from the programs, as Debian's dh_strip does.
find_program(velmora_objcopy NAMES objcopy REQUIRED)
file(GLOB velmora_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS velmora_programs)
  execute_process(COMMAND ${velmora_objcopy} --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "objcopy could not remove the compiler notes from ${program}")
  endif()
endforeach()
