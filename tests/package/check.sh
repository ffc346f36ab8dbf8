#!/usr/bin/env bash
# Checks what installing and packaging give, without the network:
#   check.sh BUILD_DIR
# the desktop entry and the AppStream metainfo as installed validate cleanly;
# the Debian package holds exactly the expected files, a stripped program,
# depends on what the program needs at run time, and lintian passes it.
set -euo pipefail

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package: FAILED: $*" >&2
    exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
hints=$(desktop-file-validate "$prefix/share/applications/qrbmp.desktop" 2>&1) ||
    fail "desktop-file-validate: $hints"
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
appstreamcli validate --no-net --pedantic "$prefix"/share/metainfo/*.metainfo.xml >"$work/as" 2>&1 ||
    fail "appstreamcli: $(cat "$work/as")"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack" 2>&1) ||
    fail "cpack: $(cat "$work/cpack")"
deb=$(ls "$work"/deb/qrbmp_*.deb)
[ "$(basename "$deb")" = qrbmp_1.0.0.0-1_amd64.deb ] || [ "$(dpkg --print-architecture)" != amd64 ] ||
    fail "package named $(basename "$deb")"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected='./usr/bin/qrbmp
./usr/bin/qrbmp-launch
./usr/lib/qrbmp/modules/qrbmp-print.so
./usr/lib/qrbmp/modules/qrbmp-zxing.so
./usr/share/applications/qrbmp.desktop
./usr/share/doc/qrbmp/changelog.Debian.gz
./usr/share/doc/qrbmp/copyright
./usr/share/icons/hicolor/scalable/apps/qrbmp.svg
./usr/share/man/man1/qrbmp-launch.1.gz
./usr/share/man/man1/qrbmp.1.gz
./usr/share/metainfo/io.github.qrbmp.qrbmp.metainfo.xml'
[ "$files" = "$expected" ] || fail "files: $files"

dpkg-deb -x "$deb" "$work/root"
for binary in usr/bin/qrbmp usr/lib/qrbmp/modules/qrbmp-print.so \
    usr/lib/qrbmp/modules/qrbmp-zxing.so; do
    ! readelf -S "$work/root/$binary" | grep -q '\.symtab' || fail "$binary is not stripped"
done

depends=$(dpkg-deb -f "$deb" Depends)
# Debian 13 renamed some libraries for 64-bit time (libqt6core6t64): either name does.
for needed in libc6 libstdc++6 libqrencode4 libqt6core6 libqt6gui6 libqt6widgets6 \
    libqt6printsupport6 fonts-wqy-microhei; do
    [[ ", $depends," =~ ", $needed"(t64)?[\ ,] ]] || fail "Depends lacks $needed: $depends"
done
# Qt PrintSupport (above) through the print module; ZXing's library,
# whichever the release has (libzxing2, libzxing3, ...), which the decoder
# module links.
[[ ", $depends," =~ ,\ libzxing[0-9]+[\ ,] ]] || fail "Depends lacks ZXing's library: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "qt6-translations-l10n, qt6-wayland" ] || fail "Recommends: $recommends"

# Lintian's errors and warnings fail; the package is not uploaded to Debian,
# so its first changelog entry closes no ITP bug.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" \
    >"$work/lintian" 2>&1 || fail "lintian: $(grep -v '^running with root' "$work/lintian")"
echo "package: passed ($depends; recommends $recommends)"
