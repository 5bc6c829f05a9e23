#!/usr/bin/env bash
# Screenshots of the real program under Xvfb, written to docs/screenshots/: the main window
# (the book grid with one book still downloading and the infocard of a clicked book open), the
# about dialog, the update dialog with an offer and the open language menu, then the main
# window in German (also with the book server busy), in French and in Arabic (right to left),
# those two with an infocard open. mivo runs against the local book server on a simulated pen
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

# generate FOLDER ARGS...: a sample catalogue, written by a server run that ends once it serves.
generate() {
  local folder="$1" pid
  shift
  "$bin/mivo-bookserver" --catalogue "$folder" --generate --port 0 "$@" >"$folder.log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q '^Point mivo at it' "$folder.log" && break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Twelve small books in "en" (the pen's language, so the wanted ones are fetched); the first of
# them is swapped for the same book with a large container, from a catalogue of that one book,
# and goes last on the wanted list. At the limited rate the others and every cover are complete
# within seconds, while the big one stays in progress through the pictures.
generate "$work/catalogue" --books 12 --container-size 128K --areas en --book-zero en
generate "$work/big" --books 1 --container-size 96M --areas en
big=$(ls "$work/big/books" | sed -n 's/^\([0-9]\{5\}\)_en\.txt$/\1/p')
cp "$work/big/books/${big}_en".* "$work/catalogue/books/"
rm -rf "$work/big"
# serve [ARGS...]: (re)starts the book server on the port mivo was told.
server=""
serve() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  "$bin/mivo-bookserver" --catalogue "$work/catalogue" --rate 2M --port "$port" "$@" >/dev/null &
  server=$!
  pids+=($server)
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
}
serve
ids=$(ls "$work/catalogue/books" | sed -n 's/^\([0-9]\{5\}\)_en\.txt$/\1/p' | grep -vx -e 00000 -e "$big"
  echo "$big")
ids=$(echo "$ids" | sed 's/^0*//')

mkdir -p "$work/pen" "$work/home"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" TMPDIR="$work" MIVO_SERVER="127.0.0.1:$port" \
QT_PLUGIN_PATH="$build/probe" QT_QPA_GENERIC_PLUGINS=mivoprobe MIVO_PROBE_FILE="$probe" \
unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=512m tmpfs "$0/pen" && mkdir "$0/pen/\$mivo"
  { printf "\xfe\xff"; printf "language=English\r\nlocale=en_US\r\n\r\n" | iconv -f UTF-8 -t UTF-16BE; } \
    > "$0/pen/\$mivo/settings.ini"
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
open_card() { # the infocard of the first book: a click on its cell's centre (cells are 192 × 256)
  local x y w h
  read -r x y w h <<<"$(field mBookView 4)"
  xdotool mousemove $((x + 96)) $((y + 128)) click 1
  wait_for BookInfocard "" 10 || true
  sleep 0.6
}

wait_for TMainWidget "" 60
wait_for mConnectionLabel Connected 90 || true
wait_for UpdateCDFSIcon "" 30
wait_for mBookView "" 30
# The small books download in a few seconds; the big one, last on the list, is then in progress.
sleep 8
open_card
shot main-window.png
# The dialogs and the language menu are shown over the plain grid.
click Close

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
open_card
shot main-window-de.png
click AboutIcon
wait_for AboutDialog
shot about-dialog-de.png
click OkButton

click Language
wait_for Language "Français"
click Language "Français"
wait_for mCapacityLabel "Utilisé"
open_card
shot main-window-fr.png
click Close

# Right to left: the grid starts at the right edge, the card opens on the mirrored side.
click Language
wait_for Language "العربية"
click Language "العربية"
wait_for languageLabel "العربية"
sleep 1
open_card
shot main-window-ar.png
click Close

# Back in German, once every book is on the pen (a restart mid-download would fail it): the
# server is started again, answering its busy probe with BUSY, and the badge says so.
click Language
wait_for Language Deutsch
click Language Deutsch
wait_for mConnectionLabel Verbunden 120
for _ in $(seq 600); do [ -z "$(field progressBar 1)" ] && break; sleep 0.2; done
serve --busy BUSY
wait_for mConnectionLabel "Server ausgelastet" 30
shot main-window-de-busy.png
serve

# At 200 %: the program once more, on a screen of 2560 × 1600 pixels with QT_SCALE_FACTOR=2
# (1280 × 800 logical pixels) and a pen of its own; icons and covers must come out sharp.
for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
  [ "${pids[i]}" = "$server" ] || kill "${pids[i]}" 2>/dev/null || true
done
pids=("$server")
rm -f "$probe"
display=$((display + 1))
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
pids=("$!" "${pids[@]}")
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done
rm -rf "$work/pen" "$work/home"
mkdir -p "$work/pen" "$work/home"
QT_SCALE_FACTOR=2 HOME="$work/home" XDG_DATA_HOME="$work/home/data" TMPDIR="$work" MIVO_SERVER="127.0.0.1:$port" \
QT_PLUGIN_PATH="$build/probe" QT_QPA_GENERIC_PLUGINS=mivoprobe MIVO_PROBE_FILE="$probe" \
unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=256m tmpfs "$0/pen" && mkdir "$0/pen/\$mivo"
  { printf "\xfe\xff"; printf "language=English\r\nlocale=en_US\r\n\r\n" | iconv -f UTF-8 -t UTF-16BE; } \
    > "$0/pen/\$mivo/settings.ini"
  printf "%s\r\n" $1 > "$0/pen/\$mivo/tbd.txt"
  cd "$0" && exec "$2/mivo"
' "$work" "$ids" "$bin" &
pids+=($!)
wait_for TMainWidget "" 60
wait_for mConnectionLabel Connected 90 || true
wait_for mBookView "" 30
sleep 8
# The probe speaks in logical pixels; the screen has two device pixels to each.
read -r x y w h <<<"$(field mBookView 4)"
xdotool mousemove $(((x + 96) * 2)) $(((y + 128) * 2)) click 1
wait_for BookInfocard "" 10 || true
sleep 0.6
read -r x y w h <<<"$(field TMainWidget 4)"
xdotool mousemove 0 0
sleep 0.4
import -window root -crop "$((w * 2))x$((h * 2))+$((x * 2))+$((y * 2))" +repage "$out/main-window-2x.png"
echo "wrote $out/main-window-2x.png"
