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

# Hardening: the whole suite again (but the package checks, which check the package built
# above), built with the address and undefined-behaviour sanitizers (leak detection on) into a
# folder of its own, then each fuzz target for a short run.
# MIVO_SANITIZE=0 and MIVO_FUZZ_SECONDS=0 leave them out for a quick local run.
if [ "${MIVO_SANITIZE:-1}" != 0 ]; then
  asan="${MIVO_ASAN_BUILD_DIR:-$root/build-asan}"
  san="-fsanitize=address,undefined -fno-sanitize-recover=all"
  if MIVO_BUILD_DIR="$asan" MIVO_BUILD_TYPE=Debug "$root/scripts/build.sh" \
      "-DCMAKE_CXX_FLAGS=-O1 -fno-omit-frame-pointer $san" "-DCMAKE_EXE_LINKER_FLAGS=$san" \
      "-DCMAKE_SHARED_LINKER_FLAGS=$san"; then
    (cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
      ctest --output-on-failure -j2 --timeout 1500 -LE package) || status=1
  else
    status=1
  fi
fi
if [ "${MIVO_FUZZ_SECONDS:-20}" != 0 ]; then
  "$root/scripts/fuzz.sh" "${MIVO_FUZZ_SECONDS:-20}" || status=1
fi
exit $status
