# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/test and scripts/package-windows (sourced, not run): the Windows cross build
# with MinGW-w64 and Wine to run what it makes.

# Installs what is missing (scripts/deps windows) and prepares a Wine prefix of our own in
# build/wine-prefix: 64-bit, quiet (WINEDEBUG=-all), no display needed, and no prompt to install
# Mono or Gecko (WINEDLLOVERRIDES). The first start (wineboot) runs once.
windows_setup() {
  scripts/deps windows
  export WINEPREFIX="$PWD/build/wine-prefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
}

# windows_build DIR BUILD_TYPE [CMAKE OPTION...]: configures and builds the cross build in DIR.
windows_build() {
  local dir="$1" type="$2"
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
    -DCMAKE_BUILD_TYPE="$type" -DVELMORA_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir"
}

# windows_notices OUT COMPONENT...: writes into OUT the notices of the code from other projects
# that the Windows programs carry, one part per component, each the copyright file of the
# Debian package it was built from. Every Windows zip takes its notices from here:
#   mingw-runtime  the MinGW-w64 C runtime and winpthreads (POSIX threads), linked into every
#                  .exe; libgcc and libstdc++ come under the GCC Runtime Library Exception,
#                  which asks for no notice
#   zlib           zlib, linked into velmora-cli and velmora-make-demo
# A zip that ships more (Qt's DLLs beside velmora.exe) adds its component to the case below.
windows_notices() {
  local out=$1
  shift
  {
    echo "Notices of the code from other projects in these programs"
    echo
    echo "Velmora itself is free software under the GNU General Public License, version 3 or"
    echo "later (LICENSE.txt, copyright.txt). Its Windows programs also carry code of the"
    echo "projects below, whose licences ask that these notices go with the programs."
    local component
    for component in "$@"; do
      case "$component" in
        mingw-runtime)
          windows_notice "MinGW-w64 runtime and winpthreads" /usr/share/doc/mingw-w64-common/copyright ;;
        zlib)
          windows_notice "zlib" /usr/share/doc/libz-mingw-w64/copyright ;;
        *)
          echo "windows_notices: no notice is known for $component" >&2
          return 1 ;;
      esac
    done
  } >"$out"
}

# windows_notice TITLE FILE: one part of windows_notices.
windows_notice() {
  [ -f "$2" ] || { echo "windows_notices: $2 is missing (its package is not installed)" >&2; return 1; }
  printf '\n\n==== %s ====\n(the copyright file of its Debian package, %s)\n\n' "$1" "$2"
  cat "$2"
}
