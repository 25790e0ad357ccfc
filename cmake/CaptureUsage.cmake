# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=... -DOUTPUT=... -P CaptureUsage.cmake
# Runs PROGRAM without arguments and writes the usage text it prints (on either stream, whatever
# its exit code) into OUTPUT, for programs that have no --help of their own.
execute_process(COMMAND "${PROGRAM}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
set(text "${out}${err}")
if(NOT text MATCHES "^usage: ")
  message(FATAL_ERROR "${PROGRAM} printed no usage text (exit ${code}):\n${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
