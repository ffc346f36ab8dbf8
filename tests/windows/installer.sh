#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, run by `wine.sh with` (for
# its X server):
#   installer.sh INSTALLER COMPOSE_BMP_EXE
# Installs it silently, starts the installed program with nothing on WINEPATH
# and finds the exact picture of the initial address at 8 px in
# C:\temp\test.bmp; uninstalls it silently and finds nothing left of it but
# that file.
set -euo pipefail

installer=$1 compose=$2
readonly initial_text='https://www.example.org/products/catalogue/2024/spring/index.html?lang=en-gb'
[ -f "$installer" ] || { echo "installer: SKIPPED: no $installer (cpack makes it)"; exit 77; }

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

WINEPREFIX=$compose_env wine "$compose" "$initial_text" 8 "Z:${work//\//\\}\\expected.bmp" ||
    fail "compose_bmp failed"
wine wineboot -i >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
find "$drive_c" -mindepth 1 | sort >"$work/before"

unset WINEPATH
wine "$installer" /S || fail "the installer failed: $?"
"$WINESERVER" -w
installed=$drive_c/Program\ Files/qrbmp
[ -f "$installed/qrbmp.exe" ] || fail "no qrbmp.exe in $installed"
find "$drive_c" -path '*Start Menu*' -name '*.lnk' | grep -q 'QR Code.lnk' ||
    fail "no Start-menu entry"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\qrbmp'
wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "no uninstall entry in the registry"
# The program's resources: the manifest and the version record.
grep -q 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$installed/qrbmp.exe" ||
    fail "no manifest for common controls 6"
grep -q 'level="asInvoker"' "$installed/qrbmp.exe" || fail "the manifest does not run as the invoker"
strings -e l "$installed/qrbmp.exe" | grep -qx '1.0.0.0' || fail "no version record 1.0.0.0"

mkdir -p "$drive_c/temp"
wine "$installed/qrbmp.exe" >"$work/stdout" 2>&1 </dev/null &
pids+=($!)
eventually cmp -s "$drive_c/temp/test.bmp" "$work/expected.bmp" ||
    fail "the installed program wrote no exact picture: $(cat "$work/stdout")"
kill "${pids[-1]}"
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
find "$drive_c" -path '*Start Menu*' -name 'QR Code.lnk' | grep -q . && fail "the Start-menu entry is left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is left in the registry"
echo "installer: installed, wrote the exact picture, uninstalled"
