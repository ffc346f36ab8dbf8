#!/usr/bin/env bash
# Cross-builds the libraries qrbmp links for 64-bit Windows from the Debian
# source packages of the versions the Linux build uses: Qt base (Core, Gui,
# Widgets, PrintSupport, Test and the windows platform plugin), libqrencode
# and GoogleTest.
#
# They go into $QRBMP_WINDOWS_CACHE (default ~/.cache/qrbmp-windows), in a
# folder named after those versions, the compiler's and this recipe's; the
# link `current` points at it. A second run with the same versions reuses
# it. Remove the cache folder to start again from nothing. Two runs on one
# cache take turns: the second waits for the first (flock on `lock`), then
# finds its work done.
#
# Run by `./setup.sh windows`, after the packages are in place.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${QRBMP_WINDOWS_CACHE:-${HOME}/.cache/qrbmp-windows}
jobs=${QRBMP_WINDOWS_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
exec 9>"$cache/lock"
if ! flock -n 9; then
  echo "windows libraries: waiting for another run building into $cache"
  flock 9
fi

source_of() {  # the source package and version of an installed binary package
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"
}
read -r qt_src qt_ver < <(source_of qt6-base-dev)
read -r qr_src qr_ver < <(source_of libqrencode-dev)
read -r gt_src gt_ver < <(source_of libgtest-dev)
gcc_ver=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
recipe=$(cat "$here/libraries.sh" "$here/mingw.cmake" | sha256sum | cut -c1-12)
key="${qt_src}_${qt_ver}-${qr_src}_${qr_ver}-${gt_src}_${gt_ver}-gcc_${gcc_ver}-${recipe}"
key=${key//[^A-Za-z0-9._+-]/_}
out=$cache/$key

if [ -f "$out/done" ]; then
  ln -sfn "$key" "$cache/current"
  echo "windows libraries: reusing $out"
  exit 0
fi
echo "windows libraries: building into $out with $jobs jobs"
start=$SECONDS
rm -rf "$out"
mkdir -p "$out"
work=$out/work
prefix=$out/prefix
mkdir -p "$work" "$prefix"

# The source packages, through a source list of our own beside the system's:
# the same archives, suites and keys as its binary lists, with deb-src.
apt=$cache/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
opts=""
[ -r "$keyring" ] && opts="[signed-by=$keyring] "
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null |
  grep -E '/debian(-security)?/? ' | sort -u |
  while read -r uri suite; do echo "deb-src ${opts}${uri} ${suite} main"; done > "$apt/sources.list"
if [ ! -s "$apt/sources.list" ]; then
  echo "windows libraries: no Debian archive in the apt sources" >&2
  exit 1
fi
# Our lists are ours alone while the flock above is held: apt's own locks
# (which want root) are not needed.
aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
apt-get "${aptopts[@]}" -qq update
# The upstream tarball is all the build needs: the archive does not always
# hold the Debian part a source record names, and a failed fetch of that
# part is no failure here.
sources=$cache/sources
mkdir -p "$sources"
for package in "$qt_src=$qt_ver" "$qr_src=$qr_ver" "$gt_src=$gt_ver"; do
  (cd "$sources" && apt-get "${aptopts[@]}" -qq source --download-only "$package" 2>&1 |
    grep -v -e 'debian\.tar' -e 'Failed to fetch some archives') || true
  upstream=${package#*=}; upstream=${upstream%-*}
  if ! ls "$sources/${package%%=*}_${upstream#*:}".orig.tar.* >/dev/null 2>&1; then
    echo "windows libraries: could not fetch the source of $package" >&2
    exit 1
  fi
done

unpack() {  # the upstream tarball of a source package; prints its folder
  local tarball
  tarball=$(ls "$sources/$1"_*.orig.tar.* | head -n1)
  local top
  top=$(tar -tf "$tarball" | head -n1 | cut -d/ -f1)
  tar -xf "$tarball" -C "$work"
  echo "$work/$top"
}

toolchain=$here/mingw.cmake
common=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQRBMP_WINDOWS_PREFIX="$prefix"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

src=$(unpack "$qr_src")
cmake -S "$src" -B "$work/build-qrencode" "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=OFF -DWITH_TESTS=OFF >/dev/null
cmake --build "$work/build-qrencode" -j "$jobs" >/dev/null
cmake --install "$work/build-qrencode" >/dev/null

src=$(unpack "$gt_src")
cmake -S "$src" -B "$work/build-googletest" "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/build-googletest" -j "$jobs" >/dev/null
cmake --install "$work/build-googletest" >/dev/null

# Qt base with only what qrbmp uses. OpenGL is off in both its input and its
# feature; the tablet events need wintab headers that Debian's tarball drops;
# Direct2D stays on, as turning it off breaks the link of print support.
src=$(unpack "$qt_src")
cmake -S "$src" -B "$work/build-qt" "${common[@]}" \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_testlib=ON -DFEATURE_printsupport=ON -DFEATURE_widgets=ON -DFEATURE_png=ON \
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_icu=OFF -DFEATURE_freetype=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_tabletevent=OFF > "$work/qt-configure.log" 2>&1 ||
  { tail -n 40 "$work/qt-configure.log" >&2; exit 1; }
cmake --build "$work/build-qt" -j "$jobs" > "$work/qt-build.log" 2>&1 ||
  { grep -m 20 -B 2 -A 8 'error' "$work/qt-build.log" >&2; exit 1; }
cmake --install "$work/build-qt" >/dev/null

# The build trees and sources take a gigabyte; the prefix is what is kept.
rm -rf "$work"
touch "$out/done"
ln -sfn "$key" "$cache/current"
echo "windows libraries: built in $(( SECONDS - start )) s into $out"
