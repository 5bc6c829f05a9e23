#!/usr/bin/env bash
# A demo without a real pen: builds everything, serves a generated catalogue from the local
# book server on 127.0.0.1:8080, and starts mivo on a simulated pen (a 256 MiB tmpfs with a
# "$mivo" folder whose wanted list names every catalogue book). Needs root for the private
# mount namespace; runs under xvfb-run when there is no display.
#   scripts/demo.sh [books] [container-size]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
bin="${MIVO_BUILD_DIR:-$root/build}/bin"
books="${1:-12}"
size="${2:-4M}"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

"$bin/mivo-bookserver" --catalogue "$work/catalogue" --generate --books "$books" --container-size "$size" --port 8080 &
for _ in $(seq 50); do [ -f "$work/catalogue/system/cdfs_version.txt" ] && break; sleep 0.2; done

mkdir -p "$work/pen"
ids=$(ls "$work/catalogue/books" | sed -n 's/^\([0-9]\{5\}\)_[a-z][a-z]\.txt$/\1/p' | sed 's/^0*//')
display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then display=(xvfb-run -a); fi
unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=256m tmpfs "$0/pen" && mkdir "$0/pen/\$mivo"
  printf "%s\r\n" $1 > "$0/pen/\$mivo/tbd.txt"
  cd "$0" && MIVO_SERVER=127.0.0.1:8080 exec "${@:3}" "$2/mivo"
' "$work" "$ids" "$bin" "${display[@]}"
