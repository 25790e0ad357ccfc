# SPDX-License-Identifier: GPL-3.0-or-later
# Qt for Windows, cross-built here (sourced, not run): Debian ships no Qt for MinGW, so
# "scripts/deps windows-gui" builds qtbase from Debian's own qt6-base source package, the version
# of the installed host tools (qt6-base-dev-tools: moc, uic and rcc run on this machine), with the
# project's MinGW-w64 toolchain. The result lives in a cache folder outside the clone that later
# runs and other clones reuse: VELMORA_QT_MINGW, by default /var/cache/velmora/qt6-mingw-VERSION.
# A stamp file in it names the source package and the configure options; the build runs again
# only when the folder is missing or the stamp differs.

# The Debian version of the host tools (e.g. 6.4.2+dfsg-10), empty when they are not installed.
qt_mingw_debian_version() {
  dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true
}

# The Qt version without Debian's parts (6.4.2).
qt_mingw_version() {
  local debian
  debian=$(qt_mingw_debian_version)
  debian=${debian#*:}
  echo "${debian%%[+-]*}"
}

qt_mingw_prefix() {
  echo "${VELMORA_QT_MINGW:-/var/cache/velmora/qt6-mingw-$(qt_mingw_version)}"
}

# What the build is made of: qtbase's Core, Gui, Widgets and Test, the windows and offscreen
# platform plugins and the Windows styles; no OpenGL, network, SQL, D-Bus, printing, concurrent,
# XML, examples or tests. zlib, libpng, FreeType, HarfBuzz and PCRE2 are qtbase's own copies.
# Debian's source leaves out src/3rdparty/wintab, so tablet input is off. Without OpenGL the
# choice of an OpenGL library at run time (dynamicgl) must be off too, or the windows plugin
# does not compile.
qt_mingw_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF
)

qt_mingw_stamp() {
  echo "qt6-base $(qt_mingw_debian_version)"
  echo "options ${qt_mingw_options[*]}"
}

# True when the cache holds the build of the installed host tools' version with these options.
qt_mingw_ready() {
  local prefix
  prefix=$(qt_mingw_prefix)
  [ -n "$(qt_mingw_debian_version)" ] && [ -f "$prefix/velmora-qt.stamp" ] &&
    [ "$(cat "$prefix/velmora-qt.stamp")" = "$(qt_mingw_stamp)" ]
}

# qt_mingw_source_list DIR: writes into DIR the deb-src entries of the Debian release this
# machine runs, made from its own apt sources (so no archive address is written here).
qt_mingw_source_list() {
  local dir="$1" codename file
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "deps: /etc/os-release names no release" >&2; return 1; }
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 form: the stanzas that serve this release, each as a deb-src stanza.
    awk -v release="$codename" '
      function flush() {
        if (keep && stanza != "") print stanza
        stanza = ""; keep = 0
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { stanza = stanza "Types: deb-src\n"; next }
      /^Suites:/ {
        for (i = 2; i <= NF; i++) if ($i == release || index($i, release "-") == 1) keep = 1
      }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$file"
  done >"$dir/velmora-src.sources"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    # One-line form: "deb [options] URI SUITE COMPONENT...".
    awk -v release="$codename" '
      $1 == "deb" {
        suite = $3
        if ($2 ~ /^\[/) for (i = 2; i <= NF; i++) if ($i ~ /\]$/) { suite = $(i + 2); break }
        if (suite == release || index(suite, release "-") == 1) { sub(/^deb/, "deb-src"); print }
      }' "$file"
  done >"$dir/velmora-src.list"
  [ -s "$dir/velmora-src.sources" ] || [ -s "$dir/velmora-src.list" ] ||
    { echo "deps: no apt source for $codename to fetch qt6-base's source from" >&2; return 1; }
}

# The MinGW runtime that Qt's DLLs load, copied beside them: programs run from a build folder
# (the tests under Wine) find all they need in one folder, and the package takes it from there.
qt_mingw_add_runtime() {
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$1/bin/"
  done
}

# qt_mingw_add_notices SOURCE PREFIX DEBIAN_VERSION: what a package that ships Qt's DLLs must say,
# kept in PREFIX/licenses: Debian's copyright file of the source package (Qt and the libraries
# it bundles, each with its licence), the LGPL-3 and the GPL-3 it builds on, and where the
# source is.
qt_mingw_add_notices() {
  local source="$1" prefix="$2" debian="$3"
  mkdir -p "$prefix/licenses"
  cp "$source/debian/copyright" "$prefix/licenses/qt6-base-copyright.txt"
  cp "$source/LICENSES/LGPL-3.0-only.txt" "$source/LICENSES/GPL-3.0-only.txt" "$prefix/licenses/"
  echo "qt6-base $debian" >"$prefix/licenses/source.txt"
}

# Removes FOLDER when it is missing, empty or one of ours (it holds a stamp, even an empty one):
# never a folder of something else that VELMORA_QT_MINGW happens to name.
qt_mingw_clear() {
  if [ -e "$1" ] && [ ! -f "$1/velmora-qt.stamp" ] && [ -n "$(ls -A "$1" 2>/dev/null)" ]; then
    echo "deps: $1 holds other files; set VELMORA_QT_MINGW to a new folder for Qt" >&2
    return 1
  fi
  rm -rf "$1"
}

# Builds and installs Qt into the cache unless it is ready. Needs root for /var/cache (or a
# VELMORA_QT_MINGW the user may write). Work files go to PREFIX.work, removed when done.
qt_mingw_build() {
  local prefix work debian started
  prefix=$(qt_mingw_prefix)
  debian=$(qt_mingw_debian_version)
  [ -n "$debian" ] || { echo "deps: qt6-base-dev-tools is not installed" >&2; return 1; }
  qt_mingw_ready && return 0
  # One build at a time: a second run (package-windows while deps builds) waits for the first
  # and then finds Qt ready, instead of clearing the folders under it.
  local lock
  mkdir -p "$(dirname "$prefix")" 2>/dev/null && exec {lock}>>"$prefix.lock" ||
    { echo "deps: cannot write $prefix: run as root or set VELMORA_QT_MINGW to a folder of yours" >&2; return 1; }
  if ! flock -n "$lock"; then
    echo "deps: another run is building Qt for Windows into $prefix; waiting for it to end"
    flock "$lock"
  fi
  qt_mingw_ready && return 0
  started=$SECONDS
  work=$prefix.work
  echo "Building Qt $(qt_mingw_version) for Windows into $prefix (an hour or more on two cores)"
  qt_mingw_clear "$prefix" && qt_mingw_clear "$work" || return 1
  # An empty stamp marks both folders as ours, and the cache as not ready, until the end.
  mkdir -p "$prefix" "$work" 2>/dev/null ||
    { echo "deps: cannot write $prefix: run as root or set VELMORA_QT_MINGW to a folder of yours" >&2; return 1; }
  : >"$prefix/velmora-qt.stamp"
  : >"$work/velmora-qt.stamp"
  mkdir -p "$work/apt/lists/partial" "$work/apt/sources.list.d" "$work/apt/cache/archives/partial" "$work/download"

  # The source package through apt, with a source list and index folders of our own: the
  # system's apt configuration and indexes stay as they are. apt checks the files against the
  # archive's signed index (dpkg-source's own check of the .dsc signature would need
  # debian-keyring: its warning goes to the log). apt downloads as its user _apt.
  qt_mingw_source_list "$work/apt/sources.list.d"
  local apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null
             -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
             -o Dir::State::Lists="$work/apt/lists"
             -o Dir::Cache="$work/apt/cache" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
  if id _apt >/dev/null 2>&1; then chown _apt "$work/download"; fi
  "${apt[@]}" update >/dev/null
  (cd "$work/download" && "${apt[@]}" source --download-only "qt6-base=$debian" >/dev/null)
  (cd "$work" && dpkg-source -x download/qt6-base_*.dsc src >"$work/unpack.log" 2>&1) ||
    { echo "deps: Qt's source did not unpack, see $work/unpack.log" >&2; return 1; }

  cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_mingw_options[@]}" >"$work/configure.log" 2>&1 ||
    { echo "deps: Qt's configure failed, see $work/configure.log" >&2; return 1; }
  cmake --build "$work/build" -j "${VELMORA_JOBS:-2}" >"$work/build.log" 2>&1 ||
    { echo "deps: Qt's build failed, see $work/build.log" >&2; return 1; }
  cmake --install "$work/build" >/dev/null
  qt_mingw_add_runtime "$prefix"
  qt_mingw_add_notices "$work/src" "$prefix" "$debian"
  qt_mingw_stamp >"$prefix/velmora-qt.stamp"
  rm -rf "$work"
  echo "Qt for Windows built in $(((SECONDS - started) / 60)) min: $(du -sh "$prefix" | cut -f1) in $prefix"
}
