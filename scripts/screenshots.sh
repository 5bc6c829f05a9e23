#!/usr/bin/env bash
# Screenshots of the real program under Xvfb, written to docs/screenshots/: the main window,
# the about dialog, the update dialog with an offer and the open language menu, then the main
# window in German and in Arabic. mivo runs against the local book server on a simulated pen
# (a tmpfs in a private mount namespace, so root is needed). The mivoprobe plugin tells where
# each widget is; xdotool clicks, ImageMagick's import takes the pictures.
#   scripts/screenshots.sh [output folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${MIVO_BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target mivo mivo-bookserver mivoprobe mivo_translations >/dev/null
bin="$build/bin"
out="$(mkdir -p "${1:-$root/docs/screenshots}" && cd "${1:-$root/docs/screenshots}" && pwd)"
work="$(mktemp -d)"
probe="$work/probe.txt"
port="${MIVO_SCREENSHOT_PORT:-8093}"
pids=()
cleanup() {
  # mivo first, the X server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free X display.
display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
# 1600 × 1200: the window opens at 1200 × 720, tall enough to hold the language menu.
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done

"$bin/mivo-bookserver" --catalogue "$work/catalogue" --generate --books 12 --container-size 1M \
  --port "$port" >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -f "$work/catalogue/system/cdfs_version.txt" ] && break; sleep 0.2; done
ids=$(ls "$work/catalogue/books" | sed -n 's/^\([0-9]\{5\}\)_[a-z][a-z]\.txt$/\1/p' | sed 's/^0*//')

mkdir -p "$work/pen" "$work/home"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" TMPDIR="$work" MIVO_SERVER="127.0.0.1:$port" \
QT_PLUGIN_PATH="$build/probe" QT_QPA_GENERIC_PLUGINS=mivoprobe MIVO_PROBE_FILE="$probe" \
unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=256m tmpfs "$0/pen" && mkdir "$0/pen/\$mivo"
  printf "%s\r\n" $1 > "$0/pen/\$mivo/tbd.txt"
  cd "$0" && exec "$2/mivo"
' "$work" "$ids" "$bin" &
pids+=($!)

# field NAME COLUMN [TEXT]: a column of the first visible widget called NAME (with that text).
field() {
  awk -F'\t' -v n="$1" -v c="$2" -v t="${3:-}" \
    '$1 == n && $3 == 1 && (t == "" || $5 == t) { print $c; exit }' "$probe" 2>/dev/null || true
}
wait_for() { # NAME [TEXT] [seconds]
  local tries=$(( ${3:-30} * 5 ))
  for _ in $(seq "$tries"); do [ -n "$(field "$1" 1 "${2:-}")" ] && return 0; sleep 0.2; done
  echo "screenshots: $1 ${2:-} did not show" >&2
  return 1
}
click() { # NAME [TEXT]
  read -r x y w h <<<"$(field "$1" 4 "${2:-}")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  sleep 0.6
}
shot() { # FILE: the main window's area of the screen
  read -r x y w h <<<"$(field TMainWidget 4)"
  xdotool mousemove 0 0
  sleep 0.4
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$1"
  echo "wrote $out/$1"
}

wait_for TMainWidget "" 60
wait_for mConnectionLabel Connected 90 || true
wait_for UpdateCDFSIcon "" 30
sleep 1
shot main-window.png

click AboutIcon
wait_for AboutDialog
shot about-dialog.png
click OkButton

click UpdateCDFSIcon
wait_for UpdateDialog
shot update-dialog.png
click CloseButton

click Language
wait_for Language Deutsch
read -r x y w h <<<"$(field TMainWidget 4)"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/language-menu.png"
echo "wrote $out/language-menu.png"
click Language Deutsch
wait_for mCapacityLabel Belegt
shot main-window-de.png
click AboutIcon
wait_for AboutDialog
shot about-dialog-de.png
click OkButton

click Language
wait_for Language "العربية"
click Language "العربية"
wait_for languageLabel "العربية"
sleep 1
shot main-window-ar.png
