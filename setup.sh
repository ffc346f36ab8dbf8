#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running qrbmp need,
# skipping those already present. Safe to run again.
#
# `./setup.sh windows` also installs the Windows cross compiler, Wine and
# NSIS, and cross-builds the libraries for Windows into a cache outside this
# folder (packaging/windows/libraries.sh says where).
set -euo pipefail

target=${1:-linux}
case $target in
  linux | windows) ;;
  *) echo "usage: $0 [windows]" >&2; exit 2 ;;
esac

packages=(
  # build; `file` is what CPack's Debian generator runs to find the libraries
  cmake ninja-build g++ pkg-config file
  # the program; it reads QR Codes in with ZXing (a module loaded at the
  # first reading)
  qt6-base-dev libqrencode-dev fonts-wqy-microhei libzxing-dev
  # the font configuration, which the program loads ahead at start
  libfontconfig-dev
  # Qt's own texts in the user's language (the package recommends it)
  qt6-translations-l10n
  # the window icon, drawn from the desktop's SVG icon at build time
  librsvg2-bin
  # translations
  qt6-tools-dev qt6-l10n-tools
  # tests and benchmarks; zint, a general barcode tool, to compare batches with
  libgtest-dev libbenchmark-dev zint
  # QR Code pictures made by another tool, to read in, and the PNG
  # benchmark's floor: a whole command-line encoder making its PNG
  qrencode
  # reading printed PDF pictures back (saved SVG ones go through librsvg2-bin)
  poppler-utils
  # a print server of the tests' own, with a queue that refuses jobs, and
  # CUPS's library for the print test to ask it
  cups-daemon cups-client libcups2-dev
  # end-to-end tests in a real X server, and its clipboard; xprop reads the
  # size hints a window manager would honour
  xvfb xdotool libx11-dev xclip x11-utils
  # ... and in a Wayland compositor, and its clipboard
  weston qt6-wayland wl-clipboard
  # what a screen reader sees: the accessibility bus and its Python client
  dbus at-spi2-core python3-pyatspi
  # an independent reader of the vCards and events the compose dialog makes,
  # and the zones it reads an event's named time zone with (only recommended)
  python3-vobject python3-tz
  # small file systems to fill up, loop-mounted: copy-on-write, and ext2/ext4
  btrfs-progs e2fsprogs mount
  # checking the desktop files, making the Debian package and checking it
  desktop-file-utils appstream dpkg-dev lintian
  # checking that the sources are formatted as .clang-format says
  clang-format
)
if [ "$target" = windows ]; then
  packages+=(
    # the cross compilers with POSIX threads, and windres
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
    # running the Windows tests and the installer, and making the installer
    wine wine64 nsis xz-utils
    # UTF-8 locales the Windows tests make for Wine (localedef's sources)
    locales
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "setup: installing ${missing[*]}"
  # Another apt on the machine (an update, a second setup) may hold its locks
  # for a while. Installing waits up to 10 minutes for dpkg's lock; apt-get
  # update has no such wait, so it is tried again while the lists are locked.
  apt_get=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  for try in $(seq 120); do
    "${apt_get[@]}" update -qq 2>"$errors" && break
    if [ "$try" -eq 120 ] || ! grep -q 'Could not get lock' "$errors"; then
      cat "$errors" >&2
      exit 1
    fi
    sleep 5
  done
  cat "$errors" >&2
  DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$target" = windows ]; then
  "$(dirname "$0")/packaging/windows/libraries.sh"
fi
