# SPDX-License-Identifier: GPL-3.0-or-later
# The window program's check under Wine, sourced by scripts/package-windows after
# scripts/lib/windows.sh: velmora.exe of the unpacked zip on a display of its own (Xvfb
# :VELMORA_DISPLAY, 18 unless set, with openbox), driven with xdotool as a player would, in a demo
# game folder whose path is named with accents. Positions in the windows are the program's own
# layout (twips, 15 to the pixel, drawn a third larger in Load Units) at Wine's 96 dots per inch.

# window_check ZIP WORK SHOTS: ZIP is the package, WORK a scratch folder, SHOTS where the
# screenshots go.
window_check() (
  set -euo pipefail
  local zip="$1" work="$2" shots="$3"
  local number="${VELMORA_DISPLAY:-18}"
  [ ! -e "/tmp/.X$number-lock" ] ||
    { echo "package-windows: display :$number is taken; VELMORA_DISPLAY=N chooses another" >&2; exit 1; }
  export DISPLAY=":$number" LC_ALL=C.UTF-8
  local xvfb wm
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  # Everything started here ends with the check: Wine's programs in our prefix, the window
  # manager, the display; a folder made read-only is made writable again to be removed.
  trap 'wineserver -k 2>/dev/null || true; kill $wm $xvfb 2>/dev/null || true
        chattr -R -i "$work" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
  openbox >/dev/null 2>&1 &
  wm=$!
  mkdir -p "$shots"

  fail() { echo "package-windows: under Wine, $* (screen: $shots/failure.png)" >&2; shot failure root || true; exit 1; }
  # The id of the shown window whose title is exactly TITLE, waiting up to 90 s for it.
  window() {
    local pattern id
    pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
    id=$(timeout 90 xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -1) || true
    [ -n "$id" ] || fail "no window \"$1\" came up"
    echo "$id"
  }
  gone() { for _ in $(seq 150); do xdotool getwindowname "$1" >/dev/null 2>&1 || return 0; sleep 0.2; done; return 1; }
  shot() {
    if [ "$2" = root ]; then import -window root "$shots/$1.png"; else import -frame -window "$2" "$shots/$1.png"; fi
  }
  click() { xdotool windowactivate --sync "$1" mousemove --window "$1" "$2" "$3" click 1; sleep 1; }
  keys() { xdotool windowactivate --sync "$1" key "${@:2}"; sleep 1; }
  # Load Units' places: twips to pixels as the dialog draws them.
  px() { echo $((($1 * 4 + 22) / 45)); }

  # A first start: no settings from an earlier check in this Wine prefix (they would offer the
  # last AI text's name in the file dialog, among others).
  local appdata
  appdata="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/TA Velmora 2.0"
  rm -rf "$appdata"

  # The zip unpacked in a folder named with an accent too, as a player may do.
  local package
  mkdir -p "$work/Logiciels à part"
  (cd "$work/Logiciels à part" && unzip -q "$zip")
  package=$(find "$work/Logiciels à part" -mindepth 1 -maxdepth 1 -type d)

  local game="$work/Jeux vidéo/TA démo" title="Total Annihilation Velmora -  v2.0"
  mkdir -p "$work/Jeux vidéo"
  (cd "$work/Jeux vidéo" && wine "$package/velmora-make-demo.exe" "TA démo" >/dev/null)
  [ -f "$game/totala1.hpi" ] || fail "velmora-make-demo wrote no demo folder in $game"

  # Started in the game folder, as from a shortcut that starts in it; Wine names every DLL the
  # program loads.
  (cd "$game" && exec env WINEDEBUG=-all,+loaddll wine "$package/velmora.exe") >"$work/velmora.log" 2>&1 &
  local first=$!
  local main
  main=$(window "$title")
  sleep 2
  shot windows-first-start "$main"

  # Load Units opens on the game folder: its archives are listed, and Extract finds them.
  keys "$main" ctrl+l
  local dialog
  dialog=$(window "Select Files to be Scanned")
  # Original Units, Core Contingency Units, Look for other units, the 3.1 patch.
  local y
  for y in 1920 2220 2520 3480; do click "$dialog" $(($(px 3300) + 8)) $(($(px "$y") + 11)); done
  shot windows-load-units "$dialog"
  click "$dialog" 30 25
  local message
  message=$(window "Restart Needed")
  keys "$message" Return

  # The restart: the first program ends, a new one shows the units.
  for _ in $(seq 150); do kill -0 "$first" 2>/dev/null || break; sleep 0.2; done
  ! kill -0 "$first" 2>/dev/null || fail "velmora.exe did not end for the restart"
  gone "$main" || fail "the first main window stayed"
  main=$(window "$title")
  sleep 2

  # A side and a category: cells with pictures. Then the weight slider of the first cell (Anvil,
  # CORANVIL) moved by a click above its handle, which the store beside the program takes at once.
  click "$main" 100 92
  keys "$main" Down Return
  click "$main" 100 150
  shot windows-main-window "$main"
  local store before
  store=$(find "$package" -maxdepth 1 -iname unitinfo.dat | head -1)
  [ -n "$store" ] || fail "the extraction left no UnitInfo.dat beside velmora.exe"
  anvil_weight() { tr -d '\r' <"$store" | sed -n '/^\[CORANVIL;\]/,/^\[/s/^Weight=//p'; }
  before=$(anvil_weight)
  click "$main" 236 214
  for _ in $(seq 25); do [ "$(anvil_weight)" = "$before" ] || break; sleep 0.2; done
  [ "$(anvil_weight)" != "$before" ] || fail "the click on Anvil's weight slider stored no new weight (still '$before')"

  # Save AI, then Save in its preview: the file dialog opens in the game's ai folder.
  keys "$main" ctrl+s
  local preview
  preview=$(window "Preview AI")
  # Save: the preview's buttons stand under the right edge of its text (Save at 367,405 of the
  # 468 x 443 window); its caption has no mnemonic to press.
  click "$preview" 367 405
  # The demo has no "ai" folder: Save AI offers to make it, and the file dialog opens in it.
  local question
  question=$(window "Save AI")
  keys "$question" alt+y
  # Wine's file dialog comes up untitled (Windows' own says "Save As"), with the focus in its
  # name field: it is the program's one shown window besides the main window and the preview.
  local save= id
  gone "$question" || fail "the ai-folder question stayed"
  for _ in $(seq 45); do
    sleep 2
    for id in $(xdotool search --onlyvisible --class 'velmora\.exe' 2>/dev/null); do
      [ "$id" != "$preview" ] && [ "$id" != "$main" ] && save=$id
    done
    [ -n "$save" ] && break
  done
  [ -n "$save" ] || fail "no file dialog came up for Save AI"
  sleep 2
  xdotool windowactivate --sync "$save" type --delay 50 "velmora-check.txt"
  keys "$save" Return
  keys "$preview" Escape
  keys "$main" ctrl+q
  gone "$main" || fail "Exit left the main window"
  wineserver -w

  local saved
  saved=$(find "$game" -iname velmora-check.txt | head -1)
  [ -n "$saved" ] || fail "Save AI wrote no file in the game folder"
  (cd "$package" && wine velmora-cli.exe ai-text --output "$work/ai-cli.txt" >/dev/null)
  cmp -s "$saved" "$work/ai-cli.txt" || fail "Save AI wrote other bytes than velmora-cli ai-text"

  # Every DLL of the package was loaded: the zip holds nothing velmora.exe does not use.
  local dll
  for dll in $(cd "$package" && find . -iname '*.dll' -printf '%f\n'); do
    grep -qiF "\\$dll\" at " "$work/velmora.log" || fail "velmora.exe never loaded $dll of the package"
  done
  # A program folder that cannot be written (made immutable here, as root may write anywhere):
  # the files go to %APPDATA%\TA Velmora 2.0, where the settings are too; an empty "portable"
  # file keeps them beside the program, writable or not.
  local locked
  [ -f "$appdata/TA Velmora 2.0.ini" ] || fail "no settings in %APPDATA%\TA Velmora 2.0"
  rm -rf "$appdata"/units "$appdata"/unitpics "$appdata"/*.dat "$appdata"/UnitSources.txt
  locked="$work/Programmes/Velmora"
  mkdir -p "$locked"
  (cd "$locked" && unzip -q "$zip" && mv ./*/* . )
  chattr +i "$locked"
  (cd "$game" && wine "$locked/velmora-cli.exe" extract . --original --cc --others --patch >/dev/null 2>&1) || true
  [ -d "$appdata/units" ] || fail "with its folder read-only, velmora-cli extracted nowhere into %APPDATA%"
  [ ! -e "$locked/units" ] || fail "velmora-cli wrote into a read-only program folder"
  (cd "$game" && wine "$locked/velmora.exe") >/dev/null 2>&1 &
  main=$(window "$title")
  sleep 2
  click "$main" 100 92
  keys "$main" Down Return
  click "$main" 100 150
  shot windows-per-user "$main"
  keys "$main" ctrl+q
  gone "$main" || fail "Exit left the main window"
  wineserver -w
  chattr -i "$locked"
  : >"$locked/portable"
  chattr +i "$locked"
  [ -z "$(wine "$locked/velmora-cli.exe" sides)" ] ||
    fail "velmora-cli with a portable file read the units from %APPDATA%, not from its own folder"

  echo "Checked under Wine on $DISPLAY: the window, Load Units, Extract, the restart, cells, a slider," \
       "Save AI equal to velmora-cli ai-text," \
       "%APPDATA%\\TA Velmora 2.0 for a read-only program folder, portable; screenshots in $shots"
)
