# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=... -DARGUMENT=... -DEXPECTED=REGEX [-DENVIRONMENT=NAME=VALUE] [-DEMULATOR=wine]
#       -P CheckProgramAnswer.cmake
# Runs PROGRAM with one ARGUMENT and fails unless it exits 0, prints nothing on standard error
# and prints on standard output what the regular expression EXPECTED matches. A cross-built
# program runs under EMULATOR; on Windows too it must end its lines with "\n" alone.
if(ENVIRONMENT)
  string(REPLACE "=" ";" pair "${ENVIRONMENT}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  set(ENV{${name}} "${value}")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "${ARGUMENT}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT}: exit ${code}\nstandard output:\n${out}\nstandard error:\n${err}")
endif()
