#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, run by `wine.sh with` (for
# its X server):
#   installer.sh INSTALLER COMPOSE_BMP_EXE
# Installs it silently; starts the program from the Start-menu entry with no
# C:\temp and nothing on WINEPATH, and finds the exact picture of the initial
# address at 8 px in C:\temp\test.bmp; while the program runs, finds the
# uninstaller and the installer refusing to touch it; uninstalls it silently
# after it ends and finds nothing left of it but that file. Then installs into
# two new folders, one inside the other, and finds both gone after the
# uninstall.
set -euo pipefail

installer=$1 compose=$2
readonly initial_text='https://www.example.org/products/catalogue/2024/spring/index.html?lang=en-gb'
in_ci() { case ${CI:-} in "" | 0 | false) return 1 ;; esac; }
if [ ! -f "$installer" ]; then
    in_ci && { echo "installer: FAILED: no $installer (cpack makes it), and CI is set" >&2; exit 1; }
    echo "installer: SKIPPED: no $installer (cpack makes it)"
    exit 77
fi

work=$(mktemp -d)
compose_env=$WINEPREFIX
pids=()
export WINEPREFIX=$work/prefix
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$WINESERVER" -k 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "installer: FAILED: $*" >&2
    exit 1
}
eventually() {
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
# Runs a Windows command line as it stands, through a batch file: Wine quotes
# each argument with a space, and NSIS reads `_?=` only unquoted.
run_line() {
    printf '@echo off\r\n%s\r\nexit /b %%ERRORLEVEL%%\r\n' "$1" >"$work/line.bat"
    wine cmd /c "$(windows_path "$work/line.bat")"
}

WINEPREFIX=$compose_env wine "$compose" "$initial_text" 8 "$(windows_path "$work/expected.bmp")" ||
    fail "compose_bmp failed"
wine wineboot -i >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
[ ! -e "$drive_c/temp" ] || fail "a fresh prefix has C:\\temp already"
find "$drive_c" -mindepth 1 | sort >"$work/before"
registry() {  # the keys under which software keeps its settings, one level down
    for key in 'HKLM\Software' 'HKLM\Software\Wow6432Node' 'HKCU\Software'; do
        wine reg query "$key" 2>/dev/null | tr -d '\r' | grep -i '^HKEY' || true
    done
}
registry >"$work/registry-before"

unset WINEPATH
wine "$installer" /S || fail "the installer failed: $?"
"$WINESERVER" -w
installed=$drive_c/Program\ Files/qrbmp
for file in qrbmp.exe qrbmp-launch.exe Uninstall.exe imageformats/qjpeg.dll imageformats/qgif.dll \
    platforms/qwindows.dll; do
    [ -f "$installed/$file" ] || fail "no $file in $installed"
done
shortcut=$(find "$drive_c" -path '*Start Menu*' -name 'QR Code.lnk')
[ -n "$shortcut" ] || fail "no Start-menu entry"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\qrbmp'
wine reg query "$uninstall_key" /v DisplayName 2>/dev/null | grep -q 'QR Code' ||
    fail "no uninstall entry named QR Code in the registry"
# The program's resources: the manifest, the version record and the version
# in the image header (MajorImageVersion, MinorImageVersion).
grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$installed/qrbmp.exe" ||
    fail "no manifest for common controls 6"
grep -q 'level="asInvoker"' "$installed/qrbmp.exe" || fail "the manifest does not run as the invoker"
strings -e l "$installed/qrbmp.exe" | grep -qx '1.0.0.0' || fail "no version record 1.0.0.0"
image_version=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", data, 0x3C)[0] + 24
print("%d.%d" % struct.unpack_from("<HH", data, header + 44))' "$installed/qrbmp.exe")
[ "$image_version" = 1.0 ] || fail "the image header says version $image_version"

# The first start, from the Start menu, on a system with no C:\temp.
wine start /unix "$shortcut" >"$work/stdout" 2>&1 </dev/null
eventually cmp -s "$drive_c/temp/test.bmp" "$work/expected.bmp" ||
    fail "the program started from the menu wrote no exact picture: $(cat "$work/stdout")"
window=$(xdotool search --sync --onlyvisible --name '^QR Code$' | head -n 1)
[ -n "$window" ] || fail "no window"

# While it runs, neither the uninstaller (run in place, as NSIS gives its
# exit status only so) nor the installer changes anything.
find "$installed" | sort >"$work/installed"
status=0
run_line '"C:\Program Files\qrbmp\Uninstall.exe" /S _?=C:\Program Files\qrbmp' || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller's status is $status while the program runs, not 2"
status=0
wine "$installer" /S || status=$?
[ "$status" -eq 2 ] || fail "the installer's status is $status while the program runs, not 2"
find "$installed" | sort | cmp -s - "$work/installed" ||
    fail "files went while the program ran: $(find "$installed" | sort | comm -23 "$work/installed" -)"
wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry went while the program ran"
[ -f "$shortcut" ] || fail "the Start-menu entry went while the program ran"

xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4
"$WINESERVER" -w

wine "$installed/Uninstall.exe" /S || fail "the uninstaller failed: $?"
"$WINESERVER" -w
[ ! -e "$installed" ] || fail "left behind: $(find "$installed")"
# The uninstaller runs from a copy of itself in the temporary folder, which
# it cannot remove while it runs.
find "$drive_c" -mindepth 1 | sort >"$work/after"
left=$(comm -13 "$work/before" "$work/after" |
    grep -v -e "^$drive_c/temp$" -e "^$drive_c/temp/test.bmp$" \
        -e "^$drive_c/users/[^/]*/Temp" -e "/AppData/Local/Temp" -e "^$drive_c/windows/" || true)
[ -z "$left" ] || fail "left behind: $left"
registry >"$work/registry-after"
left=$(comm -13 <(sort "$work/registry-before") <(sort "$work/registry-after"))
[ -z "$left" ] || fail "left in the registry: $left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is left in the registry"

# Folders the installer made are removed again when empty; one that was
# there stays.
mkdir -p "$drive_c/there"
wine "$installer" /S '/D=C:\there\앱-폴더\큐알' || fail "the installer failed: $?"
"$WINESERVER" -w
[ -f "$drive_c/there/앱-폴더/큐알/qrbmp.exe" ] || fail "not installed into C:\\there\\앱-폴더\\큐알"
wine "$drive_c/there/앱-폴더/큐알/Uninstall.exe" /S || fail "the uninstaller failed: $?"
"$WINESERVER" -w
[ ! -e "$drive_c/there/앱-폴더" ] || fail "left behind: $(find "$drive_c/there")"
[ -d "$drive_c/there" ] || fail "the uninstaller removed C:\\there, which it had not made"
echo "installer: installed, started from the menu with no C:\\temp, refused while running, uninstalled"
