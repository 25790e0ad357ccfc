# SPDX-License-Identifier: GPL-3.0-or-later
# The date of the sources: SOURCE_DATE_EPOCH when the environment sets it (as Debian's tools
# and scripts/package do), else the date of the last commit, else none. The manual pages carry
# it, and the Debian package takes its files' times from it, so that two builds of the same
# commit give the same bytes.
#   VELMORA_SOURCE_DATE_EPOCH  seconds since 1970 (UTC), or empty
#   VELMORA_SOURCE_DATE        that day, "2026-12-13" (UTC), or empty
set(VELMORA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(VELMORA_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VELMORA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(VELMORA_SOURCE_DATE_EPOCH "")
    endif()
    # A new commit dates the pages anew: the reflog of HEAD changes with every commit.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()
set(VELMORA_SOURCE_DATE "")
if(VELMORA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  # string(TIMESTAMP) takes its time from SOURCE_DATE_EPOCH when that is set.
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${VELMORA_SOURCE_DATE_EPOCH})
  string(TIMESTAMP VELMORA_SOURCE_DATE "%Y-%m-%d" UTC)
  if(saved_epoch STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
  endif()
elseif(NOT VELMORA_SOURCE_DATE_EPOCH STREQUAL "")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${VELMORA_SOURCE_DATE_EPOCH}")
endif()
