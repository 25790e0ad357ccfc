# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR=... -P CheckSystemHeaders.cmake
# Fails when a source outside the platform layer includes a header of one system: POSIX
# (<unistd.h>, <fcntl.h>, <sys/...>, <dirent.h>, ...) or Windows (<windows.h>, <io.h>, ...).
# Only src/platform/ and the test seams tests/support/*_posix.cpp and *_windows.cpp may, so
# every other file compiles on Linux and on Windows alike (the test source_headers). The
# programs' sources (src/) do not read /proc either.
set(system_headers
  "unistd|fcntl|sys/[a-z_/]+|dirent|pwd|grp|signal|spawn|pthread|poll|termios|dlfcn|libgen|fnmatch|glob|syslog"
  "|windows|winbase|winnt|winerror|windef|io|direct|process|shlobj|shellapi|tchar|wchar_windows")
string(JOIN "" system_headers ${system_headers})
set(pattern "#[ \t]*include[ \t]*<(${system_headers})\\.h>")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "^src/platform/" OR source MATCHES "^tests/support/[A-Za-z]+_(posix|windows)\\.cpp$")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${pattern}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND offenders "${source}: ${line}")
  endforeach()
  # The programs ask the platform layer for their own file, not /proc (the benchmarks, Linux
  # only, read their memory use there).
  if(NOT source MATCHES "^src/")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "\"/proc/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND offenders "${source}: ${line}")
  endforeach()
endforeach()
list(LENGTH sources count)
if(offenders)
  string(JOIN "\n  " text ${offenders})
  message(FATAL_ERROR "system headers outside src/platform (put the call behind src/platform/):\n  ${text}")
endif()
message(STATUS "${count} sources include no system header outside src/platform")
