#!/usr/bin/env bash
# End-to-end test of the built program in a real X server with real input.
#   e2e.sh CASE QRBMP QRDECODE XTOOL BUILD_DIR
# Starts its own Xvfb on a free display and a fresh HOME, runs one case, and
# ends every process it started.
set -euo pipefail

case_name=$1 qrbmp=$2 qrdecode=$3 xtool=$4 build_dir=$5
readonly initial_text='https://www.example.org/products/catalogue/2024/spring/index.html?lang=en-gb'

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

# Polls `$@` every 50 ms for up to 10 s.
eventually() {
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

start_x() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    eventually test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
}

home="$work/home"
output="$home/temp/test.bmp"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"

# Starts the program, or the command given, as a user's session would.
start_qrbmp() {
    HOME="$home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
        "${@:-$qrbmp}" >"$work/stdout" 2>"$work/stderr" </dev/null &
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
    window=$(timeout 10 xdotool search --sync --name '^QR Code$' | head -n 1) || true
    [ -n "$window" ] || fail "no window titled 'QR Code'"
}

# Waits for a window titled `$1` (a regular expression). Polled, as windows
# such as menus come and go while xdotool looks.
wait_for_dialog() {
    has_dialog() { xdotool search --name "$1" 2>/dev/null | grep -q .; }
    eventually has_dialog "$1" || fail "no dialog titled '$1'"
}

decoded() { "$qrdecode" "$output" 2>/dev/null; }
decodes_to() { [ "$(decoded)" = "$1" ]; }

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
    sleep 0.3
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
        sleep 0.3
        xdotool key Down Down Down Down Return
        wait_for_dialog '^Save Picture As$'
        sleep 0.5
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 10 "$1"
        xdotool key Return
        eventually test -s "$1" || fail "nothing saved at $1"
    }
    save_as "$work/saved/picture.svg" 40
    # librsvg rounds the 103.7 mm up by a pixel; drawn at its 392 pixels, it reads.
    rsvg-convert --format=png --width 392 --height 392 "$work/saved/picture.svg" >"$work/svg.png"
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
    pdf_name=qr-https-www.example.org-products-catalog.pdf
    # Ctrl+P and Return in the dialog, with no printer installed: the PDF goes
    # to home, and once there is a Documents folder, there.
    for folder in "$home" "$home/Documents"; do
        mkdir -p "$folder"
        xdotool windowfocus --sync "$window"
        xdotool key --clearmodifiers ctrl+p
        wait_for_dialog '^Print QR Code$'
        sleep 0.5
        xdotool key Return
        eventually grep -q '%%EOF' "$folder/$pdf_name" 2>/dev/null || fail "no whole PDF in $folder"
        pdftoppm -r 150 -png -singlefile "$folder/$pdf_name" "$work/page"
        [ "$("$qrdecode" "$work/page.png")" = "$initial_text" ] || fail "the PDF in $folder does not read"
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
