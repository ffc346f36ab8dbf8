#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine, run by `wine.sh with`
# (WINEPREFIX, DISPLAY and WINEPATH set):
#   e2e.sh CASE QRBMP_EXE COMPOSE_BMP_EXE OUTPUT_TEST_EXE [QRDECODE_EXE
#          [PICTURE_WRITER_EXE XTOOL]]
# The file must be the composer's bytes exactly, and QRDECODE_EXE (ZXing,
# cross-built) reads it back under Wine. A case that reads pictures back
# without a reader is skipped (exit 77) and says why; under CI it fails.
# PICTURE_WRITER_EXE --write TEXT FILE writes a picture of TEXT's code,
# XTOOL (tests/e2e/xtool.cpp, built for Linux) drops a file on a window.
set -euo pipefail

case_name=$1 qrbmp=$2 compose=$3 output_test=$4 qrdecode=${5:-} writer=${6:-} xtool=${7:-}
readonly initial_text='https://www.example.org/products/catalogue/2024/spring/index.html?lang=en-gb'
temp=$WINEPREFIX/drive_c/temp
output=$temp/test.bmp
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ -d "$temp.away" ] && { rm -rf "$temp"; mv "$temp.away" "$temp"; }
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "windows e2e $case_name: FAILED: $*" >&2
    [ -s "$work/stdout" ] && echo "program stdout: $(cat "$work/stdout")" >&2
    exit 1
}

# Polls `$@` every 100 ms for up to 30 s: a program start under Wine takes
# seconds.
eventually() {
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The composer's file for TEXT at SIZE px, in $work/expected.bmp.
expect() {
    wine "$compose" "$1" "$2" "Z:${work//\//\\}\\expected.bmp" || fail "compose_bmp failed"
}
is_expected() { cmp -s "$output" "$work/expected.bmp"; }
# CI is set: any value but none, 0 or false.
in_ci() { case ${CI:-} in "" | 0 | false) return 1 ;; esac; }
needs_reader() {
    [ -n "$qrdecode" ] && [ -f "$qrdecode" ] && return 0
    local why="no QR Code reader to read the picture back (this build has no ZXing; ./setup.sh windows builds it)"
    in_ci && fail "$why, and CI is set"
    echo "windows e2e $case_name: SKIPPED: $why"
    exit 77
}
read_back() { wine "$qrdecode" "Z:${output//\//\\}"; }
decodes_to() { [ "$(read_back)" = "$1" ]; }

start_qrbmp() {
    wine "$qrbmp" >"$work/stdout" 2>"$work/stderr" </dev/null &
    qrbmp_pid=$!
    pids+=("$qrbmp_pid")
}
wait_for_exit() {
    status=0
    wait "$qrbmp_pid" || status=$?
}

mkdir -p "$temp"
rm -f "$output"
case $case_name in
initial_picture)
    needs_reader
    expect "$initial_text" 8
    start_qrbmp
    eventually is_expected || fail "no exact initial picture at 8 px"
    decodes_to "$initial_text" || fail "the picture reads '$(read_back)'"
    ;;
enter_rewrites)
    needs_reader
    expect "$initial_text" 8
    start_qrbmp
    eventually is_expected || fail "no exact initial picture"
    window=$(xdotool search --sync --onlyvisible --name '^QR Code$' | head -n 1)
    [ -n "$window" ] || fail "no window"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 'typed under Wine'
    sleep 1
    is_expected || fail "typing alone rewrote the file"
    expect 'typed under Wine' 8
    xdotool key Return
    eventually is_expected || fail "Enter did not write the exact picture"
    decodes_to 'typed under Wine' || fail "the picture does not read back"
    ;;
held_file)
    # Another process holds the file open, shared with nobody.
    mkfifo "$work/hold-in"
    wine "$output_test" --hold 'C:/temp/test.bmp' <"$work/hold-in" >"$work/hold-out" 2>&1 &
    pids+=($!)
    exec 3>"$work/hold-in"
    eventually grep -q held "$work/hold-out" || fail "the holder did not open the file"
    start_qrbmp
    wait_for_exit
    exec 3>&-
    [ "$status" -eq 255 ] || fail "exit status $status, not 255"
    [ "$(cat "$work/stdout")" = "Unable to open file" ] || fail "stdout is not the message"
    ;;
read_in)
    # A picture file of each type dropped on the window puts its code's text
    # in the field; Enter then makes the exact picture of it.
    needs_reader
    expect "$initial_text" 8
    start_qrbmp
    eventually is_expected || fail "no exact initial picture"
    window=$(xdotool search --sync --onlyvisible --name '^QR Code$' | head -n 1)
    [ -n "$window" ] || fail "no window"
    # Reading runs beside the window: Enter until the picture is the code's,
    # for up to about 15 s.
    enter_makes_it() {
        for _ in $(seq 40); do
            xdotool windowfocus --sync "$window" key --clearmodifiers Return
            sleep 0.3
            is_expected && return 0
        done
        return 1
    }
    for type in png jpg bmp; do
        text="read in from a .$type file"
        wine "$writer" --write "$text" "Z:${work//\//\\}\\code.$type" ||
            fail "could not write the .$type picture"
        expect "$text" 8
        "$xtool" drop "$window" 100 100 "file://$work/code.$type" ||
            fail "the window took no drop of the .$type file"
        enter_makes_it || fail "the .$type file's code was not read in"
    done
    ;;
no_temp_folder)
    mv "$temp" "$temp.away"
    start_qrbmp
    wait_for_exit
    [ "$status" -eq 255 ] || fail "exit status $status, not 255"
    [ "$(cat "$work/stdout")" = "Unable to open file" ] || fail "stdout is not the message"
    [ ! -e "$temp" ] || fail "the program made C:\\temp"
    ;;
save_unicode_path)
    # Save Picture As... from the picture's menu, into a folder and a name
    # the ANSI code page lacks, typed into the system's dialog.
    folder="$temp/저장 é"
    mkdir -p "$folder"
    expect "$initial_text" 8
    start_qrbmp
    eventually is_expected || fail "no exact initial picture"
    window=$(xdotool search --sync --onlyvisible --name '^QR Code$' | head -n 1)
    [ -n "$window" ] || fail "no window"
    xdotool mousemove --window "$window" --sync 40 40
    # The menu is up once another window is under the pointer; a click the
    # window was not yet ready for is made again.
    menu_is_up() {
        eval "$(xdotool getmouselocation --shell)"
        [ "$WINDOW" != "$window" ]
    }
    right_click_opens_menu() {
        xdotool click 3
        for _ in $(seq 20); do
            menu_is_up && return 0
            sleep 0.1
        done
        return 1
    }
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^Save Picture As$' | head -n 1); [ -n "$dialog" ]; }
    saved=$folder/'qr-한글 é.png'
    # On a busy machine, keys typed into the dialog while it is still
    # settling can be lost; then the dialog stays open with nothing saved,
    # and the name is typed again (the dialog is opened again from the menu
    # if it went away).
    saved_through_dialog() {
        if ! find_dialog; then
            xdotool mousemove --window "$window" 40 40
            eventually right_click_opens_menu || fail "no menu on the picture"
            xdotool key Down Down Down Down Return
            eventually find_dialog || fail "no Save dialog"
        fi
        xdotool windowfocus --sync "$dialog"
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 30 'C:\temp\저장 é\qr-한글 é.png'
        xdotool key Return
        for _ in $(seq 80); do
            test -s "$saved" && return 0
            sleep 0.1
        done
        return 1
    }
    for _ in 1 2 3 4 5; do saved_through_dialog && break; done
    test -s "$saved" || fail "nothing saved; the folder holds: $(ls "$folder" | tr '\n' ' ')"
    [ "$(head -c 4 "$saved" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "the file is no PNG"
    # Read back from a name of plain letters: the reader takes its argument
    # in the ANSI code page.
    if [ -n "$qrdecode" ] && [ -f "$qrdecode" ]; then
        output=$work/saved.png
        cp "$saved" "$output"
        decodes_to "$initial_text" || fail "the saved picture reads '$(read_back)'"
    fi
    rm -rf "$folder"
    ;;
batch_unicode_paths)
    # The list and the output folder named with characters the ANSI code page
    # lacks: Korean under 1252, é under 949 (whose best fit is e). A list and
    # a folder of the best-fit spelling stand beside them, and stay unread
    # and empty.
    lists=$temp/목록
    mkdir -p "$lists" "$temp/출력 e"
    printf 'name,text\n한글-é,first row\ncafé,second row\n' >"$lists/café.csv"
    printf 'name,text\ndecoy,read the wrong list\n' >"$lists/cafe.csv"
    status=0
    wine "$qrbmp" --batch 'C:\temp\목록\café.csv' --output 'C:\temp\출력 é' \
        >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stderr")"
    out=$temp/'출력 é'
    [ "$(cd "$out" && ls | LC_ALL=C sort | tr '\n' ' ')" = "café.bmp codes.csv 한글-é.bmp " ] ||
        fail "the folder holds: $(ls "$out" 2>&1 | tr '\n' ' ')"
    [ -z "$(ls "$temp/출력 e")" ] || fail "the best-fit folder was written to"
    output=$out/한글-é.bmp
    expect 'first row' 8
    is_expected || fail "한글-é.bmp is not the exact picture"
    output=$out/café.bmp
    expect 'second row' 8
    is_expected || fail "café.bmp is not the exact picture"
    rm -rf "$lists" "$out" "$temp/출력 e"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "windows e2e $case_name: passed"
