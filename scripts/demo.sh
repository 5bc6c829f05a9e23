#!/usr/bin/env bash
# A demo without a real pen. Builds mivo and the local book server, serves a generated catalogue
# on 127.0.0.1 at a limited rate (so the progress bars can be watched), and starts mivo on a
# simulated pen: a tmpfs in a private mount namespace holding a few complete books of other
# areas, English settings, and a wanted list naming every English book of the catalogue (books
# on the wanted list are fetched in area "en"). The demo reports when every book is complete on
# the pen and checks that each file matches the catalogue and that nothing was missing (no 404).
#
#   scripts/demo.sh [--exit-when-done] [--rate BYTES_PER_S] [--timeout SECONDS] [books] [container-size]
#
#   books           wanted books to download (default 12); four more are on the pen already
#   container-size  size of each book's container (default 4M; K, M, G suffixes)
#   --rate          the server's speed over all downloads (default 4M; 0 = unlimited)
#   --exit-when-done  quit mivo once every book is complete, and exit 0 (MIVO_DEMO_EXIT_WHEN_DONE=1
#                   does the same); the default where there is no display, since nobody can see
#                   or close the window there. With a display the window stays open until it
#                   is closed (or Ctrl-C is pressed in the terminal).
#   --timeout       give up after this many seconds without every book complete (default 600;
#                   only with --exit-when-done)
#
# Runs as root, or as any user where unprivileged user namespaces are allowed; runs under
# xvfb-run when there is no display. Logs stay in build/demo/ (mivo's log.txt, bookserver.log).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }

exit_when_done="${MIVO_DEMO_EXIT_WHEN_DONE:-}"
rate="4M"
timeout=600
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --exit-when-done) exit_when_done=1 ;;
    --rate) rate="${2:?--rate needs a value}"; shift ;;
    --rate=*) rate="${1#--rate=}" ;;
    --timeout) timeout="${2:?--timeout needs a value}"; shift ;;
    --timeout=*) timeout="${1#--timeout=}" ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "demo: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) positional+=("$1") ;;
  esac
  shift
done
books="${positional[0]:-12}"
size="${positional[1]:-4M}"
if ! [[ "$books" =~ ^[0-9]+$ && "$timeout" =~ ^[0-9]+$ ]]; then
  echo "demo: books and --timeout are whole numbers" >&2
  exit 2
fi

# The simulated pen is a tmpfs, mounted in a mount namespace of the demo's own.
me=demo
. "$root/scripts/simulated-pen.sh"
choose_namespace || exit 1

"$root/scripts/setup.sh"
MIVO_BUILD_TARGETS="mivo mivo-bookserver" "$root/scripts/build.sh"
build="${MIVO_BUILD_DIR:-$root/build}"
bin="$build/bin"

work="$build/demo"
rm -rf "$work"
mkdir -p "$work/data" "$work/tmp" "$work/pen" "$work/stage/\$mivo"
chmod 700 "$work/tmp"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# Wanted books in "en"; four books of other areas, mixed in among them, go onto the pen first.
others=(de fr es it)
areas=()
placed=0
for ((i = 0; i < books + ${#others[@]}; i++)); do
  if { [ $((i % 4)) -eq 3 ] || [ "$i" -ge $((books + placed)) ]; } && [ "$placed" -lt ${#others[@]} ]; then
    areas+=("${others[placed]}")
    placed=$((placed + 1))
  else
    areas+=(en)
  fi
done
catalogue="$work/catalogue"
XDG_RUNTIME_DIR="$work/tmp" start_bookserver "$bin" "$work/bookserver.log" --catalogue "$catalogue" --generate \
  --books "${#areas[@]}" --container-size "$size" --areas "$(IFS=,; echo "${areas[*]}")" --book-zero en \
  --rate "$rate" || exit 1

# The pen as it is before mivo starts: English settings (so book 0, which the program keeps in
# the pen's language, is fetched in "en"), the books of other areas, and the wanted list.
pen_stage="$work/stage/\$mivo"
write_pen_settings "$pen_stage/settings.ini"
wanted=()
present=()
for description in "$catalogue"/books/*.txt; do
  name="$(basename "$description" .txt)"
  id="${name%_*}"
  area="${name#*_}"
  [ "$id" = "00000" ] && continue
  if [ "$area" = en ]; then
    wanted+=("$id")
  else
    present+=("$name")
    cp "$catalogue/books/$name".* "$pen_stage/"
  fi
done
printf '%s\r\n' "${wanted[@]}" >"$pen_stage/tbd.txt"
echo "demo: ${#wanted[@]} books to download at ${rate}B/s, ${#present[@]} already on the pen (${present[*]}), plus book 0"

display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=(xvfb-run -a)
  # A window on a virtual screen cannot be closed by anyone: end once the books are there.
  exit_when_done="${exit_when_done:-1}"
fi
exit_when_done="${exit_when_done:-0}"
if [ "$exit_when_done" = 1 ]; then
  echo "demo: mivo quits by itself once every book is complete (at most $timeout s)"
else
  echo "demo: the window stays open when the books are complete; close it, or press Ctrl-C here, to end the demo"
fi

# Inside the namespace: mount the pen, start mivo, and watch the pen until every book of the
# catalogue has its cache file (written when a book is complete) and the wanted list is empty.
set +e
"${namespace[@]}" bash -s -- "$work" "$bin" "$authority" "$exit_when_done" "$timeout" "${display[@]}" <<'INNER'
set -uo pipefail
work="$1" bin="$2" authority="$3" exit_when_done="$4" timeout="$5"
shift 5
pen="$work/pen"
# As big as a pen: mivo keeps 200,000,000 bytes free for pen updates, so a small volume would
# look nearly full. A tmpfs takes memory only for what is written to it.
mount -t tmpfs -o size=4g tmpfs "$pen" || exit 1
cp -a "$work/stage/." "$pen/"
folder="$pen/\$mivo"

complete() {
  local description name
  for description in "$work"/catalogue/books/*.txt; do
    name="$(basename "$description" .txt)"
    [ -f "$folder/$name.cache" ] || return 1
  done
  ! grep -q '[0-9]' "$folder/tbd.txt"
}

cd "$work"
start=$(date +%s%3N)
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/tmp" TMPDIR="$work/tmp" MIVO_SERVER="$authority" \
  "$@" bash -c '"$1/mivo" & echo $! >"$0/mivo.pid"; wait $!' "$work" "$bin" &
runner=$!
for _ in $(seq 100); do [ -s "$work/mivo.pid" ] && break; sleep 0.1; done
mivo_pid="$(cat "$work/mivo.pid" 2>/dev/null)"
# mivo runs in the background, where Ctrl-C does not reach it: end it on the way out.
stop_mivo() { if [ -n "$mivo_pid" ]; then kill "$mivo_pid" 2>/dev/null; fi; }
trap 'stop_mivo; exit 130' INT TERM

status=0
while :; do
  if complete; then
    elapsed=$(($(date +%s%3N) - start))
    printf 'demo: every book is complete on the pen after %d.%d s\n' $((elapsed / 1000)) $((elapsed % 1000 / 100))
    break
  fi
  if ! kill -0 "$runner" 2>/dev/null; then
    echo "demo: mivo ended before every book was complete" >&2
    status=1
    break
  fi
  if [ "$exit_when_done" = 1 ] && [ $(($(date +%s%3N) - start)) -gt $((timeout * 1000)) ]; then
    echo "demo: not every book was complete after $timeout s" >&2
    status=1
    break
  fi
  sleep 0.2
done

# Every file of every book on the pen must be the catalogue's file.
if [ "$status" = 0 ]; then
  for file in "$work"/catalogue/books/*; do
    if ! cmp -s "$file" "$folder/$(basename "$file")"; then
      echo "demo: $(basename "$file") on the pen differs from the catalogue" >&2
      status=1
    fi
  done
fi

if [ "$exit_when_done" = 1 ] || [ "$status" != 0 ]; then
  stop_mivo
fi
wait "$runner"
exit "$status"
INNER
status=$?
set -e

log="$work/data/mivo/log.txt"
if grep -q '^404 ' "$work/bookserver.log" || grep -q 'File not found on server' "$log" 2>/dev/null; then
  echo "demo: the server answered 404:" >&2
  grep '^404 ' "$work/bookserver.log" | head >&2
  status=1
fi
echo "demo: logs in $work (mivo: ${log#"$work/"}, server: bookserver.log)"
exit "$status"
