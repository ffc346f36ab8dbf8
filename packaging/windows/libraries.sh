#!/usr/bin/env bash
# Cross-builds the libraries qrbmp links for 64-bit Windows from the Debian
# source packages of the versions the Linux build uses: Qt base (Core, Gui,
# Widgets, PrintSupport, Test, the windows platform plugin and the image
# readers for PNG, JPEG, GIF and ICO), libqrencode and GoogleTest, libjpeg
# where Debian's Qt tarball lacks Qt's own copy; and ZXing-cpp 2.3.0, the
# version Debian 13 builds its Linux program with, from Debian 13's source
# package (Debian 12's archive no longer serves its own 1.4.0 source whole).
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
read -r jpeg_src jpeg_ver < <(source_of libjpeg62-turbo)
zxing_src=zxing-cpp zxing_upstream=2.3.0
gcc_ver=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
recipe=$(cat "$here/libraries.sh" "$here/mingw.cmake" | sha256sum | cut -c1-12)
key="${qt_src}_${qt_ver}-${qr_src}_${qr_ver}-${gt_src}_${gt_ver}-${jpeg_src}_${jpeg_ver}"
key+="-${zxing_src}_${zxing_upstream}-gcc_${gcc_ver}-${recipe}"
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
# the same archives, suites and keys as its binary lists, with deb-src, and
# Debian 13 (trixie) for ZXing.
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
if ! grep -q ' trixie main$' "$apt/sources.list"; then
  archive=$(grep -v -- '-security' "$apt/sources.list" | head -n1 | awk '{print $(NF-2)}')
  echo "deb-src ${opts}${archive} trixie main" >> "$apt/sources.list"
fi
# Our lists are ours alone while the flock above is held: apt's own locks
# (which want root) are not needed.
aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::Archives=$apt/archives"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
apt-get "${aptopts[@]}" -qq update
zxing_ver=$(apt-cache "${aptopts[@]}" showsrc "$zxing_src" | awk '$1 == "Version:" {print $2}' |
  grep -E "^${zxing_upstream//./\\.}-" | sort -V | tail -n1 || true)
if [ -z "$zxing_ver" ]; then
  echo "windows libraries: no source of $zxing_src $zxing_upstream in the archive" >&2
  exit 1
fi
# The upstream tarball is all the build needs: the archive does not always
# hold the Debian part a source record names, and a failed fetch of that
# part is no failure here.
sources=$cache/sources
mkdir -p "$sources"
declare -A tarballs
fetch() {  # the upstream tarball of source package $1, version $2
  local upstream=${2%-*}
  upstream=${upstream#*:}
  (cd "$sources" && apt-get "${aptopts[@]}" -qq source --download-only "$1=$2" 2>&1 |
    grep -v -e 'debian\.tar' -e 'Failed to fetch some archives') || true
  tarballs[$1]=$(ls "$sources/$1_$upstream".orig.tar.* 2>/dev/null | head -n1)
  if [ -z "${tarballs[$1]}" ]; then
    echo "windows libraries: could not fetch the source of $1 $2" >&2
    exit 1
  fi
}
unpack() {  # the tarball fetched for source package $1; prints its folder
  local top
  top=$(tar -tf "${tarballs[$1]}" | head -n1 | cut -d/ -f1)
  tar -xf "${tarballs[$1]}" -C "$work"
  echo "$work/$top"
}
fetch "$qt_src" "$qt_ver"
fetch "$qr_src" "$qr_ver"
fetch "$gt_src" "$gt_ver"
fetch "$zxing_src" "$zxing_ver"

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

# ZXing-cpp, its readers only. Its CMake package is what qrbmp's build
# looks for.
zxing_start=$SECONDS
src=$(unpack "$zxing_src")
cmake -S "$src" -B "$work/build-zxing" "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DZXING_READERS=ON -DZXING_WRITERS=OFF -DZXING_C_API=OFF \
  -DZXING_EXAMPLES=OFF -DZXING_BLACKBOX_TESTS=OFF -DZXING_UNIT_TESTS=OFF \
  -DZXING_PYTHON_MODULE=OFF > "$work/zxing.log" 2>&1 &&
  cmake --build "$work/build-zxing" -j "$jobs" >> "$work/zxing.log" 2>&1 &&
  cmake --install "$work/build-zxing" >> "$work/zxing.log" 2>&1 ||
  { tail -n 40 "$work/zxing.log" >&2; exit 1; }
echo "windows libraries: ZXing-cpp $zxing_ver in $(( SECONDS - zxing_start )) s"

# Qt base with only what qrbmp uses. OpenGL is off in both its input and its
# feature; the tablet events need wintab headers that Debian's tarball drops;
# Direct2D stays on, as turning it off breaks the link of print support.
# The JPEG reader needs libjpeg: where Debian's tarball drops Qt's copy
# (Debian 12's keeps it), it is built from Debian's own source of the
# libjpeg the Linux build's Qt links.
src=$(unpack "$qt_src")
jpeg=()
if [ ! -d "$src/src/3rdparty/libjpeg" ]; then
  jpeg_start=$SECONDS
  fetch "$jpeg_src" "$jpeg_ver"
  jpeg_dir=$(unpack "$jpeg_src")
  cmake -S "$jpeg_dir" -B "$work/build-jpeg" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    > "$work/jpeg.log" 2>&1 &&
    cmake --build "$work/build-jpeg" -j "$jobs" >> "$work/jpeg.log" 2>&1 &&
    cmake --install "$work/build-jpeg" >> "$work/jpeg.log" 2>&1 ||
    { tail -n 40 "$work/jpeg.log" >&2; exit 1; }
  echo "windows libraries: libjpeg $jpeg_ver in $(( SECONDS - jpeg_start )) s"
  jpeg=(-DFEATURE_system_jpeg=ON)
fi
qt_start=$SECONDS
cmake -S "$src" -B "$work/build-qt" "${common[@]}" \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_testlib=ON -DFEATURE_printsupport=ON -DFEATURE_widgets=ON -DFEATURE_png=ON \
  -DFEATURE_jpeg=ON "${jpeg[@]}" -DFEATURE_gif=ON -DFEATURE_ico=ON \
  -DFEATURE_icu=OFF -DFEATURE_freetype=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_tabletevent=OFF > "$work/qt-configure.log" 2>&1 ||
  { tail -n 40 "$work/qt-configure.log" >&2; exit 1; }
cmake --build "$work/build-qt" -j "$jobs" > "$work/qt-build.log" 2>&1 ||
  { grep -m 20 -B 2 -A 8 'error' "$work/qt-build.log" >&2; exit 1; }
cmake --install "$work/build-qt" >/dev/null
echo "windows libraries: Qt base $qt_ver in $(( SECONDS - qt_start )) s"

# The build trees and sources take a gigabyte; the prefix is what is kept.
rm -rf "$work"
touch "$out/done"
ln -sfn "$key" "$cache/current"
echo "windows libraries: built in $(( SECONDS - start )) s into $out"
