# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=... [-DARGUMENTS=A|B|...] [-DEXIT=N] [-DEXPECTED=REGEX] [-DERROR=REGEX]
#       [-DOUTPUT_FILE=PATH [-DOUTPUT_HEX=HEX]] [-DENVIRONMENT=NAME=VALUE|...] [-DUNSET=NAME|...]
#       [-DCLEAN=DIR] [-DEMULATOR=wine] -P CheckProgramAnswer.cmake
# Runs PROGRAM with ARGUMENTS ("|" between them) as a user would, and fails unless it exits with
# EXIT (0 unless given), prints on standard output what the regular expression EXPECTED matches
# (anything when not given) and on standard error what ERROR matches (nothing when not given).
# With OUTPUT_FILE, standard output goes into that file instead, and OUTPUT_HEX, when given, is
# its exact bytes in hexadecimal: how a program writes its line ends. ENVIRONMENT sets and UNSET
# removes environment variables; CLEAN is a folder removed first. A cross-built program runs
# under EMULATOR, and for EXPECTED its Windows line ends are read as "\n" (standard error is
# taken as written).
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
if(NOT DEFINED EXPECTED)
  set(EXPECTED "")
endif()
if(NOT DEFINED ERROR)
  set(ERROR "^$")
endif()
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
string(REPLACE "|" ";" settings "${ENVIRONMENT}")
foreach(setting IN LISTS settings)
  string(FIND "${setting}" "=" at)
  string(SUBSTRING "${setting}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${setting}" ${at} -1 value)
  set(ENV{${name}} "${value}")
endforeach()
string(REPLACE "|" ";" unset "${UNSET}")
foreach(name IN LISTS unset)
  unset(ENV{${name}})
endforeach()
if(CLEAN)
  file(REMOVE_RECURSE "${CLEAN}")
endif()

if(OUTPUT_FILE)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${arguments} OUTPUT_FILE "${OUTPUT_FILE}"
                  ERROR_VARIABLE err RESULT_VARIABLE code)
  set(out "")
  if(EXISTS "${OUTPUT_FILE}" AND NOT IS_DIRECTORY "${OUTPUT_FILE}" AND NOT OUTPUT_FILE MATCHES "^/dev/")
    file(READ "${OUTPUT_FILE}" out)
    file(READ "${OUTPUT_FILE}" out_hex HEX)
  endif()
else()
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${arguments} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE code)
endif()
if(EMULATOR)
  string(REPLACE "\r\n" "\n" out "${out}")
endif()
set(problems "")
if(NOT code STREQUAL "${EXIT}")
  string(APPEND problems "exit ${code}, expected ${EXIT}\n")
endif()
if(NOT out MATCHES "${EXPECTED}")
  string(APPEND problems "standard output does not match ${EXPECTED}\n")
endif()
if(NOT err MATCHES "${ERROR}")
  string(APPEND problems "standard error does not match ${ERROR}\n")
endif()
if(DEFINED OUTPUT_HEX AND NOT out_hex STREQUAL "${OUTPUT_HEX}")
  string(APPEND problems "the bytes of standard output are\n${out_hex}\nexpected\n${OUTPUT_HEX}\n")
endif()
if(problems)
  message(FATAL_ERROR "${PROGRAM} ${arguments}:\n${problems}standard output:\n${out}\nstandard error:\n${err}")
endif()
