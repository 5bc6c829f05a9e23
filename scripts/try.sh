#!/usr/bin/env bash
# Trying mivo by hand on a simulated pen. Serves a local catalogue from the local book server on
# 127.0.0.1, mounts a simulated pen (a tmpfs in a private mount namespace) that wants the
# catalogue's books, and starts mivo on it in a window. Keys in this terminal then act as the
# owner's hands: u pulls the pen out, p plugs it back in, a adds another book to its wanted
# list, q quits. The pen's contents are kept in build/try/pen between runs, as a real pen keeps
# them; --fresh starts over with an empty pen.
#
#   scripts/try.sh [--fresh] [--rate BYTES_PER_S] [books] [container-size]
#
#   books           books in the catalogue, all wanted by a fresh pen (default 8)
#   container-size  size of each book's container (default 2M; K, M, G suffixes)
#   --rate          the server's speed over all downloads (default 2M; 0 = unlimited)
#   --fresh         a new catalogue and an empty pen
#
# Needs a display (it is for looking at the window) and root or unprivileged user namespaces.
# mivo's log is build/try/data/mivo/log.txt, the server's build/try/bookserver.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }

fresh=0
rate="2M"
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --rate) rate="${2:?--rate needs a value}"; shift ;;
    --rate=*) rate="${1#--rate=}" ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "try: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) positional+=("$1") ;;
  esac
  shift
done
books="${positional[0]:-8}"
size="${positional[1]:-2M}"
[[ "$books" =~ ^[0-9]+$ ]] || { echo "try: books is a whole number" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "try: there is no display to show the window on; scripts/demo.sh runs without one" >&2
  exit 1
fi
me=try
. "$root/scripts/simulated-pen.sh"
choose_namespace || exit 1

"$root/scripts/setup.sh"
MIVO_BUILD_TARGETS="mivo mivo-bookserver" "$root/scripts/build.sh"
build="${MIVO_BUILD_DIR:-$root/build}"
bin="$build/bin"
work="$build/try"
[ "$fresh" = 1 ] && rm -rf "$work"
mkdir -p "$work/data" "$work/tmp" "$work/mount" "$work/pen/\$mivo"
chmod 700 "$work/tmp"

generate=()
[ -d "$work/catalogue/books" ] || generate=(--generate --books "$books" --container-size "$size" --book-zero en)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
start_bookserver "$bin" "$work/bookserver.log" --catalogue "$work/catalogue" "${generate[@]}" --rate "$rate" ||
  exit 1

# A fresh pen wants every book the server prints as wanted-list material.
folder="$work/pen/\$mivo"
if [ ! -f "$folder/tbd.txt" ]; then
  sed -n 's/^Books a pen can want (ids for its $mivo\/tbd.txt, one per line): //p' "$work/bookserver.log" |
    tr ' ' '\n' | sed '/^$/d; s/$/\r/' >"$folder/tbd.txt"
  write_pen_settings "$folder/settings.ini"
fi

cat >"$work/inner.sh" <<'INNER'
set -uo pipefail
work="$1" bin="$2" authority="$3"
mount="$work/mount" saved="$work/pen"
plug() {
  mount -t tmpfs -o size=4g tmpfs "$mount" && cp -a "$saved/." "$mount/" && echo "try: the pen is plugged in"
}
# What a pull leaves on the pen: whatever was written up to that moment.
unplug() {
  rm -rf "$saved.new"
  cp -a "$mount/." "$saved.new"
  umount -l "$mount" && rm -rf "$saved" && mv "$saved.new" "$saved" && echo "try: the pen is pulled out"
}
plugged=1
plug || exit 1
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/tmp" TMPDIR="$work/tmp" MIVO_SERVER="$authority" "$bin/mivo" &
mivo=$!
echo "try: keys: u pull the pen out, p plug it in, a add a book to the wanted list, q quit"
while kill -0 "$mivo" 2>/dev/null; do
  key=""
  read -rsn1 -t 0.5 key || true
  case "$key" in
    u) if [ "$plugged" = 1 ]; then unplug && plugged=0; fi ;;
    p) if [ "$plugged" = 0 ]; then plug && plugged=1; fi ;;
    a)
      if [ "$plugged" = 1 ]; then
        read -rp "try: book id to want: " id
        [[ "$id" =~ ^[0-9]+$ ]] && printf '%s\r\n' "$id" >>"$mount/\$mivo/tbd.txt" && echo "try: book $id is wanted"
      else
        echo "try: plug the pen in first (p)"
      fi ;;
    q) kill "$mivo" 2>/dev/null ;;
  esac
done
wait "$mivo"
[ "$plugged" = 1 ] && unplug
echo "try: the pen's contents are kept in $saved"
INNER
"${namespace[@]}" bash "$work/inner.sh" "$work" "$bin" "$authority"
