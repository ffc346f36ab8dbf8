#!/usr/bin/env bash
# Runs the Windows tests under Wine, in a throwaway prefix on an X server of
# their own (Xvfb), both kept for one ctest run:
#   wine.sh start BUILD_DIR          makes the prefix and starts Xvfb and wineserver
#   wine.sh run BUILD_DIR PROGRAM ARGUMENTS...
#   wine.sh with BUILD_DIR COMMAND ARGUMENTS...   a Linux command, in the same setting
#   wine.sh stop BUILD_DIR           ends them and removes the prefix
# The Qt libraries and the compiler's run time are found through WINEPATH.
set -euo pipefail

action=$1 build=$2
shift 2
state=$build/wine
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

wineserver=$(command -v wineserver || ls /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver 2>/dev/null | head -n 1)

case $action in
start)
    "$0" stop "$build" 2>/dev/null || true
    mkdir -p "$state"
    # Xvfb and wineserver outlive this script: nothing of ctest's may stay open in them.
    # -noreset: no reset, refusing connections, each time the last client has gone.
    setsid Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp \
        3>"$state/display" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.1; done
    [ -s "$state/display" ] || { echo "Xvfb did not start" >&2; cat "$state/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$state/display")"
    wine wineboot -i </dev/null >"$state/wineboot.log" 2>&1
    # One server for every test: a cold start costs seconds each time.
    setsid "$wineserver" -p </dev/null >/dev/null 2>&1 || true  # one may be running already
    mkdir -p "$WINEPREFIX/drive_c/temp"
    # UTF-8 locales of the tests' own, for tests that set LOCPATH to them:
    # Wine's Unix side spells file names and arguments in the locale's
    # character set, whichever locales the system has generated.
    mkdir -p "$state/locales"
    for locale in en_US ko_KR; do
        localedef -i $locale -f UTF-8 "$state/locales/$locale.UTF-8" >/dev/null 2>&1 ||
            echo "wine.sh: cannot make the locale $locale.UTF-8 (Debian's locales package)" >&2
    done
    ;;
run | with)
    export DISPLAY=":$(head -n 1 "$state/display")"
    WINEPATH=$(cat "$build/wine-path")
    export WINEPATH WINESERVER=$wineserver
    # A test in a locale of the tests' own skips without it (fails under CI).
    if [ -n "${LOCPATH:-}" ] && [ ! -d "$LOCPATH/${LC_ALL:-}" ]; then
        echo "wine.sh: no locale ${LC_ALL:-} in $LOCPATH (Debian's locales package)" >&2
        case ${CI:-} in '' | 0 | false) exit 77 ;; *) exit 1 ;; esac
    fi
    [ "$action" = run ] && exec wine "$@"
    exec "$@"
    ;;
stop)
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null || true
    [ -s "$state/xvfb.pid" ] && kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    rm -rf "$state"
    ;;
*)
    echo "usage: $0 start|run|stop BUILD_DIR ..." >&2
    exit 2
    ;;
esac
