#!/usr/bin/env bash
# End-to-end test of the built program in a real X server with real input.
#   e2e.sh CASE QRBMP QRDECODE XTOOL BUILD_DIR
# Starts its own Xvfb on a free display and a fresh HOME, runs one case, and
# ends every process it started.
set -euo pipefail

case_name=$1 qrbmp=$2 qrdecode=$3 xtool=$4 build_dir=$5
readonly initial_text='https://www.example.org/products/catalogue/2024/spring/index.html?lang=en-gb'

# Ends the case as skipped (status 77) when a tool it needs is missing; under
# CI (CI=true), where a skip proves nothing and nobody reads it, as failed.
needs() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        case ${CI:-} in
        "" | 0 | false)
            echo "e2e $case_name: SKIPPED: $tool is not installed"
            exit 77
            ;;
        *)
            echo "e2e $case_name: FAILED: $tool is not installed (CI is set, so not skipped)" >&2
            exit 1
            ;;
        esac
    done
}

# A screen reader's case runs inside a session bus of its own, which
# dbus-run-session ends when the case ends.
case $case_name in
*screen_reader | notes_after_copies | notes_after_readings | shown_in_part | wayland_notes) reads_aloud=1 ;;
*) reads_aloud=0 ;;
esac
if [ "$reads_aloud" = 1 ] && [ -z "${E2E_SESSION_BUS:-}" ]; then
    needs dbus-run-session
    E2E_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e $case_name: FAILED: $*" >&2
    [ -s "$work/stdout" ] && echo "program stdout: $(cat "$work/stdout")" >&2
    [ -s "$work/stderr" ] && echo "program stderr: $(cat "$work/stderr")" >&2
    exit 1
}

# Polls `$@` every 50 ms for up to 30 s: what a case waits for comes in
# well under a second on an idle machine, and in several on two busy cores.
eventually() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
# ... for up to 2 s.
soon() {
    for _ in $(seq 40); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# The X server. -noreset: an X server resets once its last client has gone
# and refuses connections meanwhile, so that a program or an xdotool started
# just after another ended ("Can't open display") would fail on a loaded
# machine. The case starts once a client has had the server's answer.
start_x() {
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    eventually test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
    eventually "$xtool" connect 2>/dev/null || fail "cannot connect to Xvfb on $DISPLAY: $(cat "$work/xvfb.log")"
}

home="$work/home"
output="$home/temp/test.bmp"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"

# Starts the program, or the command given, as a user's session would: on the
# X server, or on the Wayland compositor once start_weston has run.
platform=xcb
program_env=()
start_qrbmp() {
    HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=$platform \
        env ${program_env[@]+"${program_env[@]}"} "${@:-$qrbmp}" >"$work/stdout" 2>"$work/stderr" </dev/null &
    qrbmp_pid=$!
    pids+=("$qrbmp_pid")
}

# Waits up to 10 s for the program to end; sets `status`.
wait_for_exit() {
    eventually bash -c "! kill -0 $qrbmp_pid 2>/dev/null" || fail "the program did not end"
    status=0
    wait "$qrbmp_pid" || status=$?
}

find_window() {
    window=$(timeout 30 xdotool search --sync --name '^QR Code$' | head -n 1) || true
    [ -n "$window" ] || fail "no window titled 'QR Code'"
}

# Waits for a window titled `$1` (a regular expression). Polled, as windows
# such as menus come and go while xdotool looks.
wait_for_dialog() {
    has_dialog() { xdotool search --name "$1" 2>/dev/null | grep -q .; }
    eventually has_dialog "$1" || fail "no dialog titled '$1'"
    # Keys go where the focus is: to the dialog once it has taken it.
    has_focus() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -q "$1"; }
    eventually has_focus "$1" || fail "the dialog titled '$1' never took the focus"
}

# Opens the list dialog from the window's key, ready for the keys that follow.
open_list_dialog() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+shift+l
    wait_for_dialog '^Make Codes from a List$'
    sleep 0.5
}

# Waits for the picture's menu: a second window of the program's on screen.
wait_for_menu() {
    menu_open() { [ "$(xdotool search --onlyvisible --class qrbmp 2>/dev/null | wc -l)" -ge 2 ]; }
    eventually menu_open || fail "no menu opened"
}

# Starts weston as a window of the X server (its X11 backend), so that
# xdotool's input reaches its Wayland clients; the program and wl-paste then
# talk to it, on a socket in this case's own runtime folder.
start_weston() {
    needs weston wl-paste
    # No animations: the picture is looked for where the window rests. No
    # panel, whose launcher a click would hit if weston took it before the
    # pointer's move.
    printf '[shell]\nanimation=none\nstartup-animation=none\nfocus-animation=none\npanel-position=none\n' \
        >"$work/weston.ini"
    XDG_RUNTIME_DIR="$work/run" weston --config="$work/weston.ini" --backend=x11-backend.so \
        --use-pixman --socket=wayland-e2e --width=800 --height=600 --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    pids+=($!)
    export WAYLAND_DISPLAY=wayland-e2e
    # Its X window has only a _NET_WM_NAME, which xdotool does not search: the log names it.
    eventually grep -q 'x11 output .* window id' "$work/weston.log" ||
        fail "weston did not start: $(cat "$work/weston.log")"
    weston_window=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
    eventually test -S "$work/run/wayland-e2e" || fail "weston has no socket"
    platform=wayland
}

# The side of the picture's first finder pattern on weston's screen, in
# device pixels: 7 modules of 8 px, at the scale the case sets.
weston_finder=56
# Clicks BUTTON at OFFSET px right and down of the top-left corner of the
# picture shown in weston, wherever weston placed the window. (mousemove
# --sync waits for a move: each click needs another OFFSET.)
click_picture_in_weston() {
    local corner
    eventually "$xtool" finder "$weston_window" "$weston_finder" >/dev/null || fail "no picture on weston's screen"
    read -r -a corner < <("$xtool" finder "$weston_window" "$weston_finder")
    # weston's window (800 x 600) lies at the top-left of the X screen
    # (1024 x 768). The pointer leaves it and comes back: weston follows the
    # pointer only from its entering the window, which it misses when the
    # pointer was already there as the window appeared.
    xdotool mousemove --sync 1000 700
    sleep 0.1
    xdotool mousemove --sync $((corner[0] + $2)) $((corner[1] + $2))
    sleep 0.1
    xdotool click "$1"
    sleep 0.3
}

# Pastes the Wayland clipboard's TYPE into FILE; fails while it offers none.
wayland_paste() {
    XDG_RUNTIME_DIR="$work/run" timeout 5 wl-paste --no-newline --type "$1" >"$2" 2>/dev/null &&
        [ -s "$2" ]
}

# Starts the accessibility bus (in the case's own session bus) and sets the
# program to join it as it starts, in English, with ~/temp made.
start_accessibility_bus() {
    [ -x /usr/libexec/at-spi-bus-launcher ] || needs at-spi-bus-launcher
    needs dbus-send
    # Debian's pyatspi is for the system's Python, which may not be the first on PATH.
    python=/usr/bin/python3
    "$python" -c 'import pyatspi' 2>/dev/null || needs pyatspi
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
    pids+=($!)
    # The program asks the session bus for the accessibility bus as it starts.
    a11y_bus_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
    }
    eventually a11y_bus_up || fail "at-spi-bus-launcher did not start: $(cat "$work/at-spi.log")"
    mkdir -p "$home/temp"
    # Qt joins the accessibility bus without waiting for a screen reader to ask.
    program_env=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANGUAGE=en)
}

# What the screen reader reads, through tests/e2e/screen_reader.py.
screen_reader() { "$python" "$(dirname "$0")/screen_reader.py" "$@" 2>/dev/null; }
description_is() { [ "$(screen_reader description)" = "$1" ]; }

# Decodes what the program wrote and compares it with `$1`.
decoded() { "$qrdecode" "$output" 2>/dev/null; }
decodes_to() { [ "$(decoded)" = "$1" ]; }

# The note showing, as a screen reader reads it: its text, and where it lies
# on the screen ("x y width height").
note_text() { screen_reader note | sed 's/ | [-0-9 ]*$//'; }
note_is() { [ "$(note_text)" = "$1" ]; }
# Fails unless the note lies clear of the text field and of the picture,
# `$1` pixels a side at the image's top-left corner.
note_clear() {
    local note field image
    read -r -a note < <(screen_reader note | sed 's/.* | //')
    read -r -a field < <(screen_reader extents ROLE_TEXT 'Text to encode')
    read -r -a image < <(screen_reader extents ROLE_IMAGE 'QR Code')
    [ "${#note[@]}" -eq 4 ] && [ "${#field[@]}" -eq 4 ] && [ "${#image[@]}" -eq 4 ] ||
        fail "cannot tell where the note lies"
    overlap() {  # x1 y1 w1 h1 x2 y2 w2 h2
        [ "$1" -lt $(($5 + $7)) ] && [ "$5" -lt $(($1 + $3)) ] &&
            [ "$2" -lt $(($6 + $8)) ] && [ "$6" -lt $(($2 + $4)) ]
    }
    ! overlap "${note[@]}" "${field[@]}" || fail "the note (${note[*]}) covers the text field (${field[*]})"
    ! overlap "${note[@]}" "${image[0]}" "${image[1]}" "$1" "$1" ||
        fail "the note (${note[*]}) covers the picture at ${image[0]},${image[1]}"
}

# Writes `$2`, a PNG of the codes of the texts after it side by side, each
# made by qrencode at `$1` pixels a module plus one more than the one before.
codes_png() {
    local module=$1 file=$2
    shift 2
    local texts=()
    for text in "$@"; do texts+=("$(qrencode -t ASCII -m 4 "$text")"); done
    /usr/bin/python3 - "$file" "$module" "${texts[@]}" <<'PYTHON'
import struct, sys, zlib
file, module, codes = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
grids = [[[row[i] == "#" for i in range(0, len(row), 2)] for row in code.split("\n") if row]
         for code in codes]
scaled = []
for n, grid in enumerate(grids):
    m = module + n
    scaled.append([[cell for cell in row for _ in range(m)] for row in grid for _ in range(m)])
height = max(len(g) for g in scaled)
rows = []
for y in range(height):
    row = []
    for g in scaled:
        row += g[y] if y < len(g) else [False] * len(g[0])
    rows.append(row)
raw = b"".join(b"\0" + bytes(0 if dark else 255 for dark in row) for row in rows)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), height, 8, 0, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(file, "wb").write(png)
PYTHON
}

# Presses Enter until the file holds the picture of `$1`, for up to 30 s. A
# paste or a drop fills the text field once its reading, on a thread of its
# own, is done: on a loaded machine that may take longer than any fixed wait,
# and an Enter before it only makes the last picture again.
enter_until_decodes() {
    for _ in $(seq 15); do
        xdotool key Return
        soon decodes_to "$1" && return 0
    done
    return 1
}

start_x
case "$case_name" in
initial_picture)
    mkdir -p "$home/temp"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "the file holds '$(decoded)', not the initial text"
    # 49 modules at 8 px: 392 rows of 1176 bytes, and the 54 header bytes.
    [ "$(stat -c %s "$output")" -eq $((392 * 1176 + 54)) ] || fail "not the 8 px picture"
    ;;
enter_rewrites)
    mkdir -p "$home/temp"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    xdotool windowfocus --sync "$window"
    cp "$output" "$work/before.bmp"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 'typed in e2e'
    sleep 0.5
    cmp -s "$output" "$work/before.bmp" || fail "typing alone rewrote the file"
    xdotool key Return
    eventually decodes_to 'typed in e2e' || fail "Enter did not rewrite the file: '$(decoded)'"
    ;;
no_temp_folder)
    "$xtool" maps >"$work/maps" &
    pids+=($!)
    eventually grep -q ready "$work/maps" || fail "cannot watch the screen"
    start_qrbmp
    wait_for_exit
    [ "$status" -eq 255 ] || fail "exit status $status, not 255"
    [ "$(cat "$work/stdout")" = "Unable to open file" ] || fail "stdout is not the message"
    sleep 0.2
    ! grep -q mapped "$work/maps" || fail "a window was mapped"
    ;;
menu_launch)
    # Installed as a user installs it, in a home without ~/temp.
    prefix="$work/prefix"
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null
    start_qrbmp "$prefix/bin/qrbmp"
    wait_for_exit
    [ "$status" -eq 255 ] || fail "run directly: exit status $status, not 255"
    [ "$(cat "$work/stdout")" = "Unable to open file" ] || fail "run directly: stdout is not the message"
    [ ! -e "$home/temp" ] || fail "the program made the folder"

    # The desktop entry's command, found on PATH as a menu finds it.
    read -r -a command < <(sed -n 's/^Exec=//p' "$prefix/share/applications/qrbmp.desktop")
    PATH="$prefix/bin:$PATH" start_qrbmp "${command[@]}"
    find_window
    eventually decodes_to "$initial_text" || fail "no picture written from the menu launch"
    ;;
copy_picture)
    mkdir -p "$home/temp"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    cp "$output" "$work/before.bmp"
    # Right-click on the picture, then the menu's first entry by keyboard.
    xdotool mousemove --window "$window" --sync 40 40 click 3
    wait_for_menu
    xdotool key Down Return
    clipboard_png() { xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null; }
    eventually clipboard_png || fail "no PNG on the clipboard"
    [ "$("$qrdecode" "$work/clip.png")" = "$initial_text" ] || fail "the clipboard's PNG does not decode to the text"
    xclip -selection clipboard -t image/bmp -o >"$work/clip.bmp"
    cmp -s "$work/clip.bmp" "$output" || fail "the clipboard's BMP is not the file"
    cmp -s "$output" "$work/before.bmp" || fail "copying rewrote the file"
    ;;
save_picture)
    mkdir -p "$home/temp" "$work/saved"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    cp "$output" "$work/before.bmp"
    # Right-click on the picture at ($2, $2), "Save Picture As…" (the fourth
    # entry) by keyboard, then the path $1 typed over the proposed name, and
    # Return. (A move to where the pointer is already would wait in vain.)
    save_as() {
        xdotool mousemove --window "$window" --sync "$2" "$2" click 3
        wait_for_menu
        xdotool key Down Down Down Down Return
        wait_for_dialog '^Save Picture As$'
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 10 "$1"
        xdotool key Return
        eventually test -s "$1" || fail "nothing saved at $1"
    }
    save_as "$work/saved/picture.svg" 40
    # Drawn at its own size, 392 pixels at 96 dpi, it reads.
    rsvg-convert --format=png "$work/saved/picture.svg" >"$work/svg.png"
    [ "$("$qrdecode" "$work/svg.png")" = "$initial_text" ] || fail "the SVG does not read"
    save_as "$work/saved/picture.png" 60
    [ "$("$qrdecode" "$work/saved/picture.png")" = "$initial_text" ] || fail "the PNG does not read"
    cmp -s "$output" "$work/before.bmp" || fail "saving rewrote the output file"
    ;;
print_picture)
    mkdir -p "$home/temp"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    pdf_name=qr-https-www.example.org-products.pdf
    # Ctrl+P and Return in the dialog, with no printer installed: the PDF goes
    # to home, and once there is a Documents folder, there.
    for folder in "$home" "$home/Documents"; do
        mkdir -p "$folder"
        xdotool windowfocus --sync "$window"
        xdotool key --clearmodifiers ctrl+p
        wait_for_dialog '^Print QR Code$'
        xdotool key Return
        eventually grep -q '%%EOF' "$folder/$pdf_name" 2>/dev/null || fail "no whole PDF in $folder"
        pdftoppm -r 150 -png -singlefile "$folder/$pdf_name" "$work/page"
        [ "$("$qrdecode" "$work/page.png")" = "$initial_text" ] || fail "the PDF in $folder does not read"
    done
    ;;
wayland_copy_picture)
    mkdir -p "$home/temp"
    start_weston
    start_qrbmp
    eventually test -s "$output" || fail "no picture written"
    decodes_to "$initial_text" || fail "no initial picture"
    # Copy Picture from the menu. On a loaded machine the menu may open late:
    # the keys meant for it then reach the edit box (where Return only makes
    # the same picture again), and the user tries again.
    for attempt in 1 2 3 4 5; do
        click_picture_in_weston 3 $((38 + 2 * attempt))
        sleep "0.$attempt"
        xdotool key Down Return
        soon wayland_paste image/bmp "$work/clip.bmp" && break
        xdotool key Escape
    done
    [ -s "$work/clip.bmp" ] || fail "no BMP on the Wayland clipboard"
    cmp -s "$work/clip.bmp" "$output" ||
        fail "the Wayland clipboard's BMP is not the file; its headers: $(od -An -tx1 -N54 "$work/clip.bmp")"
    wayland_paste image/png "$work/clip.png" || fail "no PNG on the Wayland clipboard"
    [ "$("$qrdecode" "$work/clip.png")" = "$initial_text" ] ||
        fail "the Wayland clipboard's PNG does not decode to the text"

    # Copy Text by its shortcut. wl-paste took the keyboard to read the
    # clipboard: a click gives it back, the focus still in the edit box.
    for attempt in 1 2 3 4 5; do
        click_picture_in_weston 1 $((50 + 2 * attempt))
        xdotool key --clearmodifiers ctrl+shift+t
        soon wayland_paste text/plain "$work/clip.txt" && break
    done
    [ -s "$work/clip.txt" ] || fail "Ctrl+Shift+T copied no text"
    [ "$(cat "$work/clip.txt")" = "$initial_text" ] || fail "Ctrl+Shift+T copied '$(cat "$work/clip.txt")'"
    ;;
screen_reader)
    start_accessibility_bus
    start_qrbmp
    find_window
    initial="QR Code of \"$initial_text\", 49 × 49 modules at 8 pixels"
    eventually description_is "$initial" || fail "the picture's description is '$(screen_reader description)'"
    screen_reader tree >"$work/tree"
    echo "the accessible tree:"
    cat "$work/tree"
    for line in "ROLE_FRAME | QR Code | " "ROLE_TEXT | Text to encode | " \
        "ROLE_COMBO_BOX | Pixel size | " "ROLE_PUSH_BUTTON | Generate QR Code | Makes the QR Code of the text, as Enter does" \
        "ROLE_IMAGE | QR Code | $initial | focusable | ShowMenu"; do
        grep -qxF -- "$line" <(sed 's/^ *//' "$work/tree") || fail "no '$line' in the tree"
    done

    # The size box: its value, the item marked selected, its text field.
    sizebox_is() { [ "$(screen_reader sizebox)" = "$1" ]; }
    eventually sizebox_is 'value 8 | selected 8 | children ROLE_LIST, ROLE_TEXT | text 8' ||
        fail "the size box reads '$(screen_reader sizebox)'"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers Tab Tab 3
    eventually sizebox_is 'value 3 | selected 3 | children ROLE_LIST, ROLE_TEXT | text 3' ||
        fail "after typing 3 the size box reads '$(screen_reader sizebox)'"
    xdotool key ctrl+a 8
    eventually sizebox_is 'value 8 | selected 8 | children ROLE_LIST, ROLE_TEXT | text 8' ||
        fail "after typing 8 the size box reads '$(screen_reader sizebox)'"
    xdotool key shift+Tab shift+Tab
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 'read aloud'
    xdotool key Return
    eventually description_is 'QR Code of "read aloud", 25 × 25 modules at 8 pixels' ||
        fail "after Enter the description is '$(screen_reader description)'"
    # Tab to the picture: it is what has the focus, and read with its description.
    xdotool key Tab Tab Tab
    focused_is() { [ "$(screen_reader focused)" = "$1" ]; }
    picture='ROLE_IMAGE | QR Code | QR Code of "read aloud", 25 × 25 modules at 8 pixels'
    eventually focused_is "$picture" || fail "after Tab Tab Tab the focus is on '$(screen_reader focused)'"
    ;;
compose_screen_reader)
    # The compose dialog as a screen reader follows it from the keyboard: the
    # kind, then the Wi-Fi page's fields, each by its name. (On Linux Qt names
    # a combo box by its value, its label being a relation.)
    start_accessibility_bus
    program_env+=(LC_ALL=C.UTF-8)
    start_qrbmp
    find_window
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+shift+o
    wait_for_dialog '^Compose a Code$'
    focused_is() { [ "$(screen_reader focused)" = "$1" ]; }
    eventually focused_is "ROLE_COMBO_BOX | Wi-Fi network | " ||
        fail "the dialog opened with the focus on '$(screen_reader focused)'"
    for field in "ROLE_TEXT | Network name | " "ROLE_COMBO_BOX | WPA, WPA2 or WPA3 | " "ROLE_TEXT | Password | " \
        "ROLE_CHECK_BOX | Hidden network | "; do
        xdotool key Tab
        eventually focused_is "$field" || fail "Tab took the focus to '$(screen_reader focused)', not '$field'"
    done
    ;;
keyboard_menu)
    # Tab to the picture; its menu from the Menu key and from Shift+F10,
    # opened at the picture wherever the pointer is; Ctrl+C there copies.
    mkdir -p "$home/temp"
    "$xtool" maps >"$work/maps" &
    pids+=($!)
    eventually grep -q ready "$work/maps" || fail "cannot watch the screen"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    xdotool mousemove 1000 700
    eval "$(xdotool getwindowgeometry --shell "$window")"
    picture_left=$((X + 3)) picture_top=$((Y + 3))
    xdotool windowfocus --sync "$window"
    xdotool key Tab Tab Tab
    clipboard_bmp() { xclip -selection clipboard -t image/bmp -o >"$work/clip.bmp" 2>/dev/null; }
    # The menu, opened by `$1`, lies on the picture (392 px at 8 px a module).
    menu_opens() {
        local before
        before=$(grep -c mapped "$work/maps" || true)
        xdotool key "$1"
        menu_mapped() { [ "$(grep -c mapped "$work/maps")" -gt "$before" ]; }
        eventually menu_mapped || fail "$1 opened no menu"
        local menu
        menu=$(grep mapped "$work/maps" | tail -n 1 | cut -d' ' -f2)
        eval "$(xdotool getwindowgeometry --shell "$menu")"
        [ "$X" -ge "$picture_left" ] && [ "$X" -lt $((picture_left + 392)) ] &&
            [ "$Y" -ge "$picture_top" ] && [ "$Y" -lt $((picture_top + 392)) ] ||
            fail "$1 opened the menu at $X,$Y, not on the picture at $picture_left,$picture_top"
    }
    menu_opens Menu
    sleep 0.2
    xdotool key p  # Copy &Picture
    eventually clipboard_bmp || fail "the menu's P copied nothing"
    cmp -s "$work/clip.bmp" "$output" || fail "the menu's P did not copy the picture"
    menu_opens shift+F10
    sleep 0.2
    xdotool key Escape
    echo "some text" | xclip -selection clipboard -i
    sleep 0.2
    xdotool key ctrl+c
    eventually clipboard_bmp || fail "Ctrl+C on the picture copied nothing"
    cmp -s "$work/clip.bmp" "$output" || fail "Ctrl+C did not copy the picture"
    ;;
paste_code)
    # A picture of a code made by another tool, with its own quiet zone and
    # error level, pasted as an image from the clipboard.
    needs qrencode
    mkdir -p "$home/temp"
    program_env=(LC_ALL=C.UTF-8)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    pasted='Pasted from qrencode: 한국어 & ASCII'
    qrencode -t PNG -l M -m 4 -s 5 -o "$work/code.png" "$pasted"
    xclip -selection clipboard -t image/png -i "$work/code.png"
    cp "$output" "$work/before.bmp"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+v
    sleep 1
    cmp -s "$output" "$work/before.bmp" || fail "reading the code in made a picture"
    enter_until_decodes "$pasted" || fail "after Ctrl+V and Enter the file holds '$(decoded)'"
    ;;
libraries_on_demand)
    # The program as installed starts with neither the decoder nor printing
    # (Qt PrintSupport and the print system's libraries) in it, and loads the
    # decoder module from its own folder at the first reading, the print
    # module at the first print.
    needs qrencode
    mkdir -p "$home/temp"
    cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
    program_env=(LC_ALL=C.UTF-8)
    start_qrbmp "$work/prefix/bin/qrbmp"
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    loaded() { { grep -E "$1" "/proc/$qrbmp_pid/maps" || true; } | awk '{ print $6 }' | sort -u; }
    at_start=$(loaded 'ZXing|qrbmp-zxing|qrbmp-print|PrintSupport|libcups|libgnutls|libkrb5|libavahi')
    [ -z "$at_start" ] || fail "loaded at start: $at_start"
    pasted='Read by a module loaded on demand'
    qrencode -t PNG -l M -m 4 -s 5 -o "$work/code.png" "$pasted"
    xclip -selection clipboard -t image/png -i "$work/code.png"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+v
    module_loaded() { loaded qrbmp-zxing | grep -q "^$work/prefix/lib/\(.*/\)\?qrbmp/modules/qrbmp-zxing.so$"; }
    eventually module_loaded || fail "the decoder module was not loaded from the installed folder: $(loaded zxing)"
    enter_until_decodes "$pasted" || fail "after Ctrl+V and Enter the file holds '$(decoded)'"
    [ -z "$(loaded 'qrbmp-print|PrintSupport')" ] || fail "printing loaded before the first print"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+p
    wait_for_dialog '^Print QR Code$'
    print_loaded() { loaded qrbmp-print | grep -q "^$work/prefix/lib/\(.*/\)\?qrbmp/modules/qrbmp-print.so$"; }
    print_loaded || fail "the print module was not loaded from the installed folder: $(loaded print)"
    loaded PrintSupport | grep -q . || fail "the print dialog is open without Qt PrintSupport"
    xdotool key Escape
    ;;
wayland_paste_code)
    # The same on Wayland: a picture that wl-copy offers, pasted with Ctrl+V.
    needs qrencode wl-copy
    mkdir -p "$home/temp"
    program_env=(LC_ALL=C.UTF-8)
    start_weston
    start_qrbmp
    eventually test -s "$output" || fail "no picture written"
    decodes_to "$initial_text" || fail "no initial picture"
    pasted='Pasted on Wayland'
    qrencode -t PNG -l Q -m 4 -s 4 -o "$work/code.png" "$pasted"
    XDG_RUNTIME_DIR="$work/run" wl-copy --type image/png <"$work/code.png"
    # wl-copy took the keyboard to set the clipboard: a click on the picture
    # gives it back, the focus still in the text field. A loaded machine may
    # take a second try.
    for attempt in 1 2 3 4 5; do
        click_picture_in_weston 1 $((50 + 2 * attempt))
        xdotool key --clearmodifiers ctrl+v
        sleep 1
        xdotool key Return
        soon decodes_to "$pasted" && break
    done
    decodes_to "$pasted" || fail "after Ctrl+V and Enter the file holds '$(decoded)'"
    ;;
drop_code)
    # A file manager's drop of a picture file, on the picture's area and on
    # the text field, driven through XDND by xtool.
    needs qrencode
    mkdir -p "$home/temp"
    program_env=(LC_ALL=C.UTF-8)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    dropped='Dropped from a file manager'
    qrencode -t PNG -l L -m 2 -s 3 -o "$work/dropped code.png" "$dropped"
    cp "$output" "$work/before.bmp"
    "$xtool" drop "$window" 100 100 "file://$work/dropped%20code.png" || fail "the window took no drop"
    sleep 1
    cmp -s "$output" "$work/before.bmp" || fail "the drop made a picture"
    xdotool windowfocus --sync "$window"
    enter_until_decodes "$dropped" || fail "after the drop and Enter the file holds '$(decoded)'"

    on_field=$(printf 'Ünïcode on the field %s' '한')
    qrencode -t PNG -l H -o "$work/field.png" "$on_field"
    "$xtool" drop "$window" 100 $((HEIGHT - 10)) "file://$work/field.png" || fail "the field took no drop"
    enter_until_decodes "$on_field" || fail "after a drop on the field the file holds '$(decoded)'"
    ;;
drag_answers)
    # xtool's drag on windows of its own answering each position in turn as
    # the row says (t takes it, r refuses; the last letter for the rest): it
    # drops where the answer at the drop point takes it, and only there.
    # "rt" answers as Wine 10 does, which refuses at the first position
    # whatever the program chose there.
    uri="file://$work/a%20picture.png"
    while read -r answers outcome; do
        "$xtool" target "$answers" >"$work/target" &
        target_pid=$!
        pids+=("$target_pid")
        eventually grep -q . "$work/target" || fail "no target window ($answers)"
        dropped=yes
        "$xtool" drop "$(head -n 1 "$work/target")" 100 100 "$uri" 2>"$work/drop" || dropped=no
        wait "$target_pid" || true
        [ "$dropped" = "$outcome" ] ||
            fail "answers $answers: dropped $dropped, not $outcome: $(cat "$work/drop")"
        if [ "$outcome" = yes ]; then
            [ "$(sed -n 2p "$work/target")" = "dropped $uri" ] ||
                fail "answers $answers: the target read '$(sed -n 2p "$work/target")'"
        else
            [ "$(sed -n 2p "$work/target")" = left ] || fail "answers $answers: the drag did not leave"
        fi
    done <<'ROWS'
t   yes
rt  yes
rrt yes
r   no
tr  no
ROWS
    ;;
compose_wifi)
    # The compose dialog from the window's key, its Wi-Fi page filled from
    # the keyboard, OK by Return; a second Return in the field makes the
    # picture of the Wi-Fi text, escapes and all.
    mkdir -p "$home/temp"
    program_env=(LC_ALL=C.UTF-8 LANGUAGE=en)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    cp "$output" "$work/before.bmp"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+shift+o
    wait_for_dialog '^Compose a Code$'
    sleep 0.3
    # The focus is on the kind, Wi-Fi network; Tab to its name.
    xdotool key Tab
    xdotool type --delay 15 'Cafe; Guest, "2:4"'
    xdotool key Tab Tab
    xdotool type --delay 15 'pass\word;1'
    xdotool key Return
    gone() { ! xdotool search --onlyvisible --name '^Compose a Code$' 2>/dev/null | grep -q .; }
    eventually gone || fail "OK did not close the dialog"
    sleep 0.5
    cmp -s "$output" "$work/before.bmp" || fail "composing alone made a picture"
    xdotool key Return
    wifi='WIFI:T:WPA;S:Cafe\; Guest\, \"2\:4\";P:pass\\word\;1;;'
    eventually decodes_to "$wifi" || fail "after OK and Enter the file holds '$(decoded)'"
    cmp <(decoded) <(printf '%s' "$wifi") || fail "the file's code is not the Wi-Fi text byte for byte"
    ;;
notes_after_copies)
    # A copy's note, from the menu by key and by mouse and from the
    # shortcut, shown clear of the field and the code, held for its whole
    # time again when the copy is repeated, and heard by a screen reader.
    start_accessibility_bus
    mkdir -p "$home/temp"
    program_env+=(LANGUAGE=en)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    screen_reader listen 30 >"$work/heard" &
    pids+=($!)
    eventually grep -q ready "$work/heard" || fail "the screen reader does not listen"
    # The menu by a right click, the entry by its key.
    for entry in 'p Picture copied' 'q Picture with quiet zone copied' 't Text copied'; do
        xdotool mousemove --window "$window" --sync $((40 + ${#entry})) 40 click 3
        wait_for_menu
        xdotool key "${entry%% *}"
        eventually note_is "${entry#* }" || fail "the menu's ${entry%% *} showed the note '$(note_text)'"
        note_clear 392
    done
    # The menu's entry clicked.
    "$xtool" maps >"$work/maps" &
    pids+=($!)
    eventually grep -q ready "$work/maps" || fail "cannot watch the screen"
    xdotool mousemove --window "$window" --sync 60 60 click 3
    eventually grep -q mapped "$work/maps" || fail "no menu opened"
    menu=$(grep mapped "$work/maps" | tail -n 1 | cut -d' ' -f2)
    sleep 0.3
    xdotool mousemove --window "$menu" --sync 30 12 click 1
    eventually note_is 'Picture copied' || fail "a click on Copy Picture showed the note '$(note_text)'"
    # The shortcut twice, two seconds apart: the note stays, for its whole
    # time from the second (4 s), though 5 s have passed since the first.
    note_gone() { ! screen_reader note >/dev/null; }
    eventually note_gone || fail "the click's note never went"
    xdotool mousemove 1000 700
    xdotool windowfocus --sync "$window"
    # Seconds since the time `$1` (from `date +%s.%N`).
    since() { awk -v from="$1" -v now="$(date +%s.%N)" 'BEGIN { print now - from }'; }
    before() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
    # Looked at once the first copy's note would have gone, and while the
    # second's must still be up; a loaded machine that looks too late to
    # tell tries the pair again.
    for attempt in 1 2 3 4; do
        xdotool key --clearmodifiers ctrl+shift+c
        first=$(date +%s.%N)
        sleep 2
        xdotool key --clearmodifiers ctrl+shift+c
        second=$(date +%s.%N)
        sleep 0.6
        if before "$(since "$second")" 3.5; then
            note_is 'Picture copied' || fail "0.6 s after a repeated copy the note is '$(note_text)'"
        fi
        while before "$(since "$first")" 4.3; do sleep 0.05; done
        looked=$(since "$second")
        note_is 'Picture copied' && shown=1 || shown=0
        before "$looked" 3.7 || { eventually note_gone || fail "the note never went"; continue; }
        [ "$shown" = 1 ] || fail "$looked s after a repeated copy the note is gone"
        break
    done
    [ "$attempt" -lt 4 ] || before "$looked" 3.7 || fail "the machine never looked in time"
    grep -qxF 'showing | Picture copied' "$work/heard" ||
        fail "the screen reader heard no note: $(cat "$work/heard")"
    ;;
notes_after_readings)
    # A reading's note with the pointer resting on the text field, clear of
    # the field, a second reading soon after the first, and a drop from
    # another program of a picture with two codes.
    needs qrencode xclip
    start_accessibility_bus
    mkdir -p "$home/temp"
    program_env+=(LANGUAGE=en LC_ALL=C.UTF-8)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    codes_png 3 "$work/one.png" 'pasted with the pointer on the field'
    xclip -selection clipboard -t image/png -i "$work/one.png"
    xdotool mousemove --sync $((X + 100)) $((Y + HEIGHT - 10))
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+v
    eventually note_is 'QR Code read: Enter makes its picture' || fail "no note after the paste: '$(note_text)'"
    sleep 1.5
    note_is 'QR Code read: Enter makes its picture' ||
        fail "1.5 s after the paste, with the pointer on the field, the note is '$(note_text)'"
    note_clear 392
    xdotool key --clearmodifiers ctrl+v
    sleep 0.3
    xdotool key --clearmodifiers ctrl+v
    sleep 1
    note_is 'QR Code read: Enter makes its picture' || fail "after a second paste the note is '$(note_text)'"

    # Two codes, the larger one read, from a drop out of another program.
    codes_png 3 "$work/two codes.png" 'the smaller code' 'the larger code'
    xdotool mousemove 1000 700
    "$xtool" drop "$window" 100 100 "file://$work/two%20codes.png" || fail "the window took no drop"
    eventually note_is '2 QR Codes found; the largest was read' ||
        fail "after the drop the note is '$(note_text)'"
    xdotool windowfocus --sync "$window"
    xdotool key Return
    eventually decodes_to 'the larger code' || fail "after the drop and Enter the file holds '$(decoded)'"
    ;;
binary_code)
    # A code of bytes the text field cannot hold, pasted: the field keeps
    # its text (Enter makes its picture again) and a note says why.
    needs qrencode xclip
    mkdir -p "$home/temp"
    program_env=(LC_ALL=C.UTF-8)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    for bytes in '\x41\x00\xFF\xFE\x80\x42' '\x41\xFF\xFE\x80\x42'; do
        printf "$bytes" | qrencode -8 -r /dev/stdin -t PNG -o "$work/binary.png"
        xclip -selection clipboard -t image/png -i "$work/binary.png"
        xdotool windowfocus --sync "$window"
        xdotool key --clearmodifiers ctrl+v
        sleep 1
        xdotool key Return
        sleep 0.5
        decodes_to "$initial_text" || fail "after pasting the code of $bytes and Enter the file holds '$(decoded)'"
    done
    ;;
shown_in_part)
    # A code larger than the image area says so; the window's minimum size
    # keeps the sample code and the controls whole.
    needs xclip xprop
    start_accessibility_bus
    mkdir -p "$home/temp"
    program_env+=(LANGUAGE=en)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    read -r min_width min_height < <(xprop -id "$window" WM_NORMAL_HINTS |
        sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
    [ "${min_width:-0}" -ge 398 ] && [ "${min_height:-0}" -ge $((392 + 6 + 21)) ] ||
        fail "the window may shrink to ${min_width:-?} x ${min_height:-?}, cutting the sample code"
    ! screen_reader extents ROLE_LABEL 'Shown in part' >/dev/null || fail "the sample is not shown in part"
    printf 'a%.0s' $(seq 1089) | xclip -selection clipboard
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+a ctrl+v Return
    eventually bash -c "[ \$(stat -c %s '$output') -gt 5000000 ]" || fail "no large picture"
    eventually screen_reader extents ROLE_LABEL 'Shown in part' >/dev/null || fail "no sign that the code is shown in part"
    note_text | grep -q 'smaller pixel size' || fail "the note is '$(note_text)'"
    ;;
scaled_modules)
    # At a scale of 1.5, 3 px modules are 4 device pixels each, all of
    # them; the file and the clipboard keep 3 px.
    needs xclip
    mkdir -p "$home/temp"
    program_env=(QT_SCALE_FACTOR=1.5)
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers Tab Tab ctrl+a 3
    eventually bash -c "[ \$(stat -c %s '$output') -eq $((147 * 444 + 54)) ]" || fail "no 3 px picture"
    eventually "$xtool" finder "$window" 28 >/dev/null || fail "no finder pattern of 4 px modules on screen"
    read -r left top < <("$xtool" finder "$window" 28)
    for y in $((top + 1)) $((top + 6)) $((top + 14)) $((top + 100)) $((top + 150)); do
        runs=$("$xtool" row "$window" "$y") || fail "row $y holds no code"
        for run in $runs; do
            [ $((run % 4)) -eq 0 ] || fail "row $y has a run of $run device pixels: $runs"
        done
    done
    xdotool key --clearmodifiers ctrl+shift+c
    clipboard_bmp() { xclip -selection clipboard -t image/bmp -o >"$work/clip.bmp" 2>/dev/null; }
    eventually clipboard_bmp || fail "nothing copied"
    cmp -s "$work/clip.bmp" "$output" || fail "the clipboard's BMP is not the file"
    ;;
error_box_keys)
    # Without a window manager the error box takes the keys: Return and
    # Escape dismiss it, and the keys then go back to the window.
    mkdir -p "$home/temp"
    visible_box() { xdotool search --onlyvisible --name '^qrbmp$' 2>/dev/null | grep -q .; }
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers Tab Tab End
    for key in Return Escape; do
        xdotool key BackSpace
        eventually visible_box || fail "no error box"
        sleep 0.3
        xdotool key "$key"
        soon bash -c '! xdotool search --onlyvisible --name "^qrbmp\$" 2>/dev/null | grep -q .' ||
            fail "$key did not dismiss the error box"
        xdotool key 8
        sleep 0.3
    done
    # The size box has the keys again: 5 makes a 5 px picture.
    xdotool key ctrl+a 5
    eventually bash -c "[ \$(stat -c %s '$output') -eq $((245 * 736 + 54)) ]" ||
        fail "the window did not take the keys back after the box"
    ;;
wayland_notes)
    # On Wayland: Copy Picture from the menu shows its note, and at a scale
    # of 1.5 every 3 px module is 4 device pixels.
    start_accessibility_bus
    mkdir -p "$home/temp"
    start_weston
    program_env+=(LANGUAGE=en QT_SCALE_FACTOR=1.5)
    weston_finder=84
    start_qrbmp
    eventually test -s "$output" || fail "no picture written"
    decodes_to "$initial_text" || fail "no initial picture"
    # A loaded machine may open the menu late: the user tries again.
    for attempt in 1 2 3 4 5; do
        click_picture_in_weston 3 $((38 + 2 * attempt))
        sleep "0.$attempt"
        xdotool key Down Return
        soon note_is 'Picture copied' && break
        xdotool key Escape
    done
    note_is 'Picture copied' || fail "Copy Picture from the menu showed the note '$(note_text)'"
    # Size 3, typed into the size box.
    click_picture_in_weston 1 60
    xdotool key --clearmodifiers Tab Tab ctrl+a 3
    eventually bash -c "[ \$(stat -c %s '$output') -eq $((147 * 444 + 54)) ]" || fail "no 3 px picture"
    eventually "$xtool" finder "$weston_window" 28 >/dev/null || fail "no finder pattern of 4 px modules on weston's screen"
    read -r left top < <("$xtool" finder "$weston_window" 28)
    for y in $((top + 1)) $((top + 14)) $((top + 100)); do
        runs=$("$xtool" row "$weston_window" "$y") || fail "row $y holds no code"
        for run in $runs; do
            [ $((run % 4)) -eq 0 ] || fail "row $y has a run of $run device pixels: $runs"
        done
    done
    ;;
batch_dialog)
    needs xclip
    mkdir -p "$home/temp"
    start_qrbmp
    find_window
    decodes_to "$initial_text" || fail "no initial picture"
    cp "$output" "$work/before.bmp"
    codes="$home/qr-codes"  # the folder proposed, with no Pictures folder
    # The dialog from the window's key, two lines typed into it, Alt+M.
    open_list_dialog
    xdotool type --delay 10 'first code'
    xdotool key Return
    xdotool type --delay 10 'second code'
    xdotool key alt+m
    eventually test -s "$codes/codes.csv" || fail "no manifest"
    for text in 'first code' 'second code'; do
        file="$codes/qr-${text/ /-}.bmp"
        [ "$("$qrdecode" "$file")" = "$text" ] || fail "$file does not read as '$text'"
    done
    # A long list pasted over them, started, and cancelled once under way.
    seq -f 'long list row %g' 1 100000 | xclip -selection clipboard
    xdotool key alt+l ctrl+a ctrl+v
    sleep 1
    xdotool key alt+m
    eventually test -e "$codes/qr-long-list-row-100.bmp" || fail "the long run did not start"
    xdotool key alt+n
    # Its manifest is put in place at once, beside the first one.
    soon test -s "$codes/codes-2.csv" || fail "Cancel did not end the run within 2 s"
    made=$(find "$codes" -name 'qr-long-list-row-*' | wc -l)
    [ "$made" -lt 100000 ] || fail "the run was not cancelled"
    [ "$(grep -c '^qr-long-list-row-' "$codes/codes-2.csv")" -eq "$made" ] ||
        fail "the manifest does not list the $made files made"
    ! find "$codes" -name '.*' | grep -q . || fail "a temporary file was left"
    cmp -s "$output" "$work/before.bmp" || fail "the batch rewrote the output file"
    ;;
batch_dialog_signals)
    # SIGTERM or SIGHUP to the window during a dialog run cancels it as
    # Cancel does, every file made whole and listed, no temporary left,
    # and then ends the program as the signal would have.
    needs xclip
    mkdir -p "$home/temp"
    codes="$home/qr-codes"
    seq -f 'signalled row %g' 1 100000 | xclip -selection clipboard
    for signal in TERM HUP; do
        start_qrbmp
        find_window
        open_list_dialog
        xdotool key ctrl+v
        sleep 1
        xdotool key alt+m
        eventually test -e "$codes/qr-signalled-row-100.bmp" || fail "the run did not start"
        kill -"$signal" "$qrbmp_pid"
        wait_for_exit
        [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: exit status $status"
        manifest=$(ls -t "$codes"/codes*.csv 2>/dev/null | head -n 1 || true)
        [ -n "$manifest" ] || fail "SIG$signal: no manifest"
        made=$(find "$codes" -name 'qr-signalled-row-*' | wc -l)
        [ "$made" -lt 100000 ] || fail "SIG$signal: the run was not cancelled"
        [ "$(grep -c '^qr-signalled-row-' "$manifest")" -eq "$made" ] ||
            fail "SIG$signal: $manifest does not list the $made files made"
        ! find "$codes" -name '.*' | grep -q . || fail "SIG$signal: a temporary file was left"
        rm -rf "$codes"
    done
    ;;
label_sheets)
    # Label sheets from the keyboard: two lines typed into the list dialog,
    # Alt+R, a stock sheet chosen with the arrow keys, Return, and Return in
    # the print dialog, which with no printer writes qr-labels.pdf to home.
    needs pdfinfo pdftotext pdftoppm
    mkdir -p "$home/temp"
    unset XDG_CONFIG_HOME
    start_qrbmp
    find_window
    open_list_dialog
    xdotool type --delay 10 'north label'
    xdotool key Return
    xdotool type --delay 10 'south label'
    xdotool key alt+r
    wait_for_dialog '^Label Sheets$'
    xdotool key Down Down Return  # the sheet: A4, 3 x 7 labels of 63.5 x 38.1 mm
    wait_for_dialog '^Print Label Sheets$'
    xdotool key Return
    pdf="$home/qr-labels.pdf"
    eventually grep -q '%%EOF' "$pdf" 2>/dev/null || fail "no whole PDF of labels"
    [ "$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')" = 1 ] || fail "not one page"
    text=$(pdftotext "$pdf" - | tr -s '\n' ' ')
    [[ "$text" == *"north label"*"south label"* ]] || fail "the captions are not '$text'"
    pdftoppm -r 300 -png -singlefile "$pdf" "$work/sheet"
    case "$("$qrdecode" "$work/sheet.png")" in
        'north label' | 'south label') ;;
        *) fail "the sheet does not read as a label" ;;
    esac
    # The sheet chosen is remembered for the next time.
    grep -q '^sheet=2$' "$home/.config/qrbmp/qrbmp.conf" || fail "the sheet was not remembered"
    ;;
close_after_error_box)
    # A close of the window ends the program at once, with status 0, however
    # it meets an error box: while the box is still up (Qt drops the window
    # system's close of a window a modal box blocks), or right after OK by
    # key or after the box's own close button. Two rounds of each.
    mkdir -p "$home/temp"
    visible_box() { xdotool search --onlyvisible --name '^qrbmp$' 2>/dev/null | grep -q .; }
    for round in 1 2 3 4 5 6; do
        start_qrbmp
        find_window
        eventually xdotool windowfocus --sync "$window" 2>/dev/null || fail "cannot focus the window"
        xdotool key --clearmodifiers Tab Tab End BackSpace
        eventually visible_box || fail "round $round: no error box"
        box=$(xdotool search --onlyvisible --name '^qrbmp$' | head -n 1)
        case $((round % 3)) in
        1) ;;
        2)
            eventually xdotool windowfocus --sync "$box" 2>/dev/null || fail "cannot focus the error box"
            xdotool key --clearmodifiers Return
            ;;
        0) "$xtool" close "$box" ;;
        esac
        "$xtool" close "$window"
        soon bash -c "! kill -0 $qrbmp_pid 2>/dev/null" || fail "round $round: still running 2 s after the close"
        status=0
        wait "$qrbmp_pid" || status=$?
        [ "$status" -eq 0 ] || fail "round $round: exit status $status, not 0"
    done
    ;;
normal_close)
    mkdir -p "$home/temp"
    start_qrbmp
    find_window
    "$xtool" close "$window"
    wait_for_exit
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    [ ! -s "$work/stdout" ] || fail "the program printed '$(cat "$work/stdout")'"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "e2e $case_name: passed"
