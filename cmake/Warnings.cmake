# SPDX-License-Identifier: GPL-3.0-or-later
# Every target links velmora_warnings: one place for warnings and sanitizers.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
  -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
# g++ 12 reports false -Wrestrict warnings from <string> when optimizing; later versions do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velmora_warnings INTERFACE -Wno-restrict)
endif()
if(VELMORA_WARNINGS_AS_ERRORS)
  target_compile_options(velmora_warnings INTERFACE -Werror)
endif()
if(VELMORA_SANITIZE)
  # Without -fno-sanitize-recover, UBSan reports and still exits 0.
  target_compile_options(velmora_warnings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(velmora_warnings INTERFACE -fsanitize=address,undefined)
endif()
