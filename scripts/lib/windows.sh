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
