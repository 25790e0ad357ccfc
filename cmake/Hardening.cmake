# SPDX-License-Identifier: GPL-3.0-or-later
# Release and package builds get the hardening of Debian's default build flags (dpkg-buildflags):
# checked string and memory functions (_FORTIFY_SOURCE=2, which needs optimizing), the strong
# stack protector, stack clash protection (every page of a large stack frame is touched in
# order), control-flow protection (CET: indirect branches land only on marked places) where the
# processor family has it, and read-only relocations resolved at start (full RELRO: -z relro
# -z now). Debug builds, the sanitizer build among them, stay as they are. Every target links
# velmora_warnings, so the flags reach every program.
include(CheckCXXCompilerFlag)
add_library(velmora_hardening INTERFACE)
if(WIN32)
  # Windows programs (the MinGW cross build): address-space randomisation and no executable data,
  # the PE counterparts of the ELF flags below.
  target_link_options(velmora_hardening INTERFACE LINKER:--dynamicbase,--nxcompat,--high-entropy-va)
elseif(NOT VELMORA_SANITIZE)
  set(velmora_optimized "$<CONFIG:Release,RelWithDebInfo>")
  set(velmora_hardening_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  # Both are Debian's defaults on amd64; a compiler or processor family without them goes on
  # without.
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VELMORA_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND velmora_hardening_flags ${flag})
    endif()
  endforeach()
  list(JOIN velmora_hardening_flags ";" velmora_hardening_flags)
  target_compile_options(velmora_hardening INTERFACE "$<${velmora_optimized}:${velmora_hardening_flags}>")
  target_link_options(velmora_hardening INTERFACE "$<${velmora_optimized}:LINKER:-z,relro,-z,now>")
endif()
target_link_libraries(velmora_warnings INTERFACE velmora_hardening)
