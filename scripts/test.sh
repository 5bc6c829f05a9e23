#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the ctest suite and the
# cross-built pen libraries' export check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${MIVO_BUILD_DIR:-$root/build}"
status=0
# The Debian package, built first so that the suite's package tests (tst_package,
# package_checks) check this build's package.
if [ -x "$root/scripts/package.sh" ]; then
  "$root/scripts/package.sh" >/dev/null || status=1
fi
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600) || status=1
if [ -x "$root/scripts/pen-dlls.sh" ]; then
  "$root/scripts/pen-dlls.sh" || status=1
fi
exit $status
