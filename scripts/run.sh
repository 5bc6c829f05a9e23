#!/usr/bin/env bash
# Installs what is missing, builds, and starts mivo (under xvfb-run when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
bin="${MIVO_BUILD_DIR:-$root/build}/bin/mivo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$bin" "$@"
fi
exec "$bin" "$@"
