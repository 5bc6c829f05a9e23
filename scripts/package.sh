#!/usr/bin/env bash
# Builds the Debian package mivo_<version>_amd64.deb into the build folder (an empty one will
# do) with CPack: the program, its translation catalogues, the MivoHWA helper and the two pen
# libraries in /usr/lib/mivo, /usr/bin/mivo linking to it, the udev rule for the pen, the
# desktop entry, icon, AppStream data, manual page and copyright, and the run-time dependencies
# that dpkg-shlibdeps finds. It builds the target mivo_package_contents, which is everything
# the package installs. Prints the package's path. scripts/package-check.sh checks it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
MIVO_BUILD_TARGETS="${MIVO_BUILD_TARGETS:-mivo_package_contents}" \
  "$root/scripts/build.sh"
build="${MIVO_BUILD_DIR:-$root/build}"
cd "$build"
rm -f mivo_*_amd64.deb
if ! cpack -G DEB >cpack.log 2>&1; then
  cat cpack.log >&2
  echo "package: cpack failed" >&2
  exit 1
fi
package="$(ls "$build"/mivo_*_amd64.deb 2>/dev/null | head -n 1)"
if [ -z "$package" ]; then
  cat cpack.log >&2
  echo "package: cpack wrote no mivo_*_amd64.deb" >&2
  exit 1
fi
echo "$package"
