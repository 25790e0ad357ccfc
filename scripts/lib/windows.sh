# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/test and scripts/package-windows (sourced, not run): the Windows cross build
# with MinGW-w64 and Wine to run what it makes; Qt for Windows in scripts/lib/qt-mingw.sh.
source "$(dirname "${BASH_SOURCE[0]}")/qt-mingw.sh"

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
#   qt             Qt's DLLs and plugins beside velmora.exe (LGPL-3): where their source is, and
#                  the notices and licence texts qt_mingw_add_notices kept in the Qt cache ($qt)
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
        qt)
          windows_qt_notice ;;
        *)
          echo "windows_notices: no notice is known for $component" >&2
          return 1 ;;
      esac
    done
  } >"$out"
}

# windows_notice TITLE FILE: one part of windows_notices.
windows_notice() {
  [ -f "$2" ] || { echo "windows_notices: $2 is missing" >&2; return 1; }
  printf '\n\n==== %s ====\n(%s)\n\n' "$1" "$2"
  cat "$2"
}

# The Qt part of windows_notices, from the Qt cache $qt.
windows_qt_notice() {
  local debian qt_version
  debian=$(sed -n 's/^qt6-base //p' "$qt/licenses/source.txt")
  qt_version=${debian%%+*}
  cat <<TEXT


==== Qt ====

The Qt libraries and plugins beside velmora.exe (Qt6*.dll and the DLLs in platforms\\ and
styles\\) are Qt $qt_version, Copyright (C) The Qt Company Ltd. and other contributors, used
under the GNU Lesser General Public License version 3 (below; it adds to the GNU General
Public License version 3, LICENSE.txt). They are built from Debian's source package qt6-base,
version $debian, as it is, with MinGW-w64; the options of that build are in Velmora's source
(scripts/lib/qt-mingw.sh). Debian's archive keeps that source: on Debian,
"apt-get source qt6-base=$debian" fetches it. velmora.exe loads Qt from its own folder: a Qt
$qt_version built by you in place of these DLLs works as well. The libraries Qt holds inside
(zlib, libpng, FreeType, HarfBuzz, PCRE2, double-conversion, md4c and others) and their
licences follow the LGPL, in the copyright file of Debian's qt6-base.
TEXT
  windows_notice "GNU Lesser General Public License version 3 (Qt)" "$qt/licenses/LGPL-3.0-only.txt"
  windows_notice "Qt and the libraries it holds" "$qt/licenses/qt6-base-copyright.txt"
}
