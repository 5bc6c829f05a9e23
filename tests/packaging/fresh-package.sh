#!/usr/bin/env bash
# scripts/package.sh on its own, as on a fresh clone: it builds the package into an empty
# build folder, and the package unpacks with every file it must hold. This fails when the
# package installs the output of a target that the package's build leaves out.
# The empty folder sits beside the build folder, so the compiler cache that build filled
# (scripts/build.sh hashes paths relative to the build folder) keeps this cheap; without
# ccache it would compile everything again, so it is skipped (exit 77).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MIVO_BUILD_DIR:?the build folder whose compiler cache to reuse}"
if ! command -v ccache >/dev/null; then
  echo "fresh-package: no ccache; scripts/setup.sh installs it" >&2
  exit 77
fi
fresh="$(mktemp -d "$(dirname "$build")/$(basename "$build")-fresh-package.XXXXXX")"
trap 'rm -rf "$fresh"' EXIT
start=$SECONDS
if ! MIVO_BUILD_DIR="$fresh" "$root/scripts/package.sh" >"$fresh/package.log" 2>&1; then
  cat "$fresh/package.log" >&2
  echo "fresh-package: scripts/package.sh failed in an empty build folder" >&2
  exit 1
fi
# The build's progress comes first; the package's path is the last line.
package="$(tail -n 1 "$fresh/package.log")"
case "$package" in
  "$fresh"/mivo_*_amd64.deb) ;;
  *) echo "fresh-package: package.sh printed \"$package\", not a package in $fresh" >&2; exit 1 ;;
esac
echo "fresh-package: built $(basename "$package") in $((SECONDS - start)) s"
"$root/scripts/package-check.sh" --files-only "$package"
