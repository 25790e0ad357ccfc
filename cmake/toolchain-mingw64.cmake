# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model, for std::thread),
# zlib from libz-mingw-w64-dev and GoogleTest built from Debian's sources (/usr/src/googletest).
# The programs link statically (libgcc, libstdc++, winpthread, zlib): each .exe stands alone,
# but for velmora.exe, which needs the Qt DLLs beside it.
# Tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR); scripts/test and scripts/package-windows
# use this file:
#   cmake -S . -B build/mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(velmora_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${velmora_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${velmora_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${velmora_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${velmora_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static zlib, not the import library of a zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${velmora_mingw}/lib/libz.a CACHE FILEPATH "zlib for Windows")
set(ZLIB_INCLUDE_DIR /usr/${velmora_mingw}/include CACHE PATH "zlib headers for Windows")

# g++ 12 in C++23 mode defines std::type_info::operator== inline in <typeinfo> and libstdc++.a
# defines it too (GCC bug 110572): an unoptimized static link sees both, identical; the
# linker keeps one.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--allow-multiple-definition")

# The window program needs a Qt for Windows, which Debian does not ship: scripts/deps windows-gui
# cross-builds qtbase (scripts/lib/qt-mingw.sh) and -DVELMORA_QT_MINGW=FOLDER names the result.
# Its tools (moc, uic, rcc) are the build machine's own, from qt6-base-dev-tools. The window
# program is built exactly when a Qt is named, also in a build folder that had one before.
set(VELMORA_QT_MINGW "" CACHE PATH "Qt 6 cross-built for MinGW-w64; empty: no window program")
if(VELMORA_QT_MINGW)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VELMORA_QT_MINGW})
  set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine (moc, uic, rcc)")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake packages")
  set(VELMORA_BUILD_UI ON CACHE BOOL "Build the window program (needs Qt 6 Widgets)" FORCE)
else()
  set(VELMORA_BUILD_UI OFF CACHE BOOL "Build the window program (needs Qt 6 Widgets)" FORCE)
endif()
set(VELMORA_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")

# wine64 runs the programs the build runs (tests, gtest discovery). Debian's wine64 package puts
# the loader in /usr/lib/wine. Programs that use Qt find its DLLs, and the MinGW runtime that
# scripts/deps copies beside them, through WINEPATH; Qt finds its plugins from its own DLL.
find_program(VELMORA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELMORA_WINE AND VELMORA_QT_MINGW)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env "WINEPATH=Z:${VELMORA_QT_MINGW}/bin" ${VELMORA_WINE})
elseif(VELMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_WINE})
endif()
