#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Safe to run again:
# it only calls apt when something is missing.
set -euo pipefail
PACKAGES=(
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-httpserver-dev
  qt6-websockets-dev qt6-svg-dev libxkbcommon-dev libgl-dev fonts-inter-variable
  xvfb xauth ninja-build cmake g++ g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  util-linux curl time imagemagick xdotool fonts-wqy-microhei
  dpkg-dev file lintian desktop-file-utils appstream clang libclang-rt-14-dev
  ccache dbus-daemon systemd
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
