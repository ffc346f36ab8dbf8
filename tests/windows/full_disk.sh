#!/usr/bin/env bash
# A full disk under the Windows program's file, run by `wine.sh with`:
#   full_disk.sh OUTPUT_TEST_EXE COMPOSE_BMP_EXE
# Drive T: of the prefix is a 256 KiB tmpfs. Once it is full, a larger
# picture fails with "Unable to write file" and leaves the last one byte for
# byte; a picture of the same size still goes through. Mounting needs root:
# without it the case is skipped, and fails under CI.
set -euo pipefail

output_test=$1 compose=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "full disk: cannot mount a small file system without root"
    # Under CI (CI set to anything but "", 0 or false) a skip proves nothing.
    case ${CI:-} in
    "" | 0 | false) exit 77 ;;
    *) exit 1 ;;
    esac
fi
work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
mount -t tmpfs -o size=256k tmpfs "$disk"
drive=$WINEPREFIX/dosdevices/t:
cleanup() {
    rm -f "$drive"
    umount "$disk" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ln -sfn "$disk" "$drive"
fail() {
    echo "full disk: FAILED: $*" >&2
    exit 1
}
# write TEXT SIZE: the program's write of TEXT at SIZE px to T:\test.bmp;
# sets $output and $status.
write() {
    status=0
    output=$(wine "$output_test" --write 'T:/test.bmp' "$1" "$2" </dev/null) || status=$?
}

write a 1
[ "$status" -eq 0 ] || fail "the first picture was not written: $output"
cp "$disk/test.bmp" "$work/last.bmp"
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
[ "$(df --output=avail -B1 "$disk" | tail -n 1)" -lt 4096 ] || fail "the disk is not full"

write a 10
[ "$status" -eq 255 ] || fail "status $status for a picture that does not fit, not 255"
[ "$output" = "Unable to write file" ] || fail "the message is '$output'"
cmp "$disk/test.bmp" "$work/last.bmp" || fail "the last picture was not kept"

write b 1
[ "$status" -eq 0 ] || fail "a picture of the same size failed: $output"
wine "$compose" b 1 "Z:${work//\//\\}\\b.bmp"
cmp "$disk/test.bmp" "$work/b.bmp" || fail "the same-size picture is not exact"
echo "full disk: passed"
