#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running qrbmp need,
# skipping those already present. Safe to run again.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # the program, its translations (Qt6LinguistTools: lupdate, lrelease)
  qt6-base-dev libqt6svg6 libqrencode-dev fonts-wqy-microhei qt6-tools-dev qt6-l10n-tools
  # tests and benchmarks
  libgtest-dev libbenchmark-dev libzxing-dev
  # end-to-end tests in a real X server, and its clipboard
  xvfb xdotool libx11-dev xclip
  # ... on Wayland (weston on that X server), and as a screen reader reads it
  weston wl-clipboard qt6-wayland dbus at-spi2-core python3-pyatspi
  # checking the desktop files and making the Debian package
  desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
