#!/usr/bin/env bash
# The menu launcher with hostile and missing homes: it makes the output folder
# only inside a home, reads no home as an option, and starts the program
# whether or not the folder could be made.
#   check.sh LAUNCHER
set -euo pipefail

launcher=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The launcher beside a stand-in program that records how it was started.
mkdir -p "$work/bin" "$work/stubs" "$work/nopasswd" "$work/cwd"
cp "$launcher" "$work/bin/qrbmp-launch"
cat >"$work/bin/qrbmp" <<STUB
#!/bin/sh
echo "started \$*" >"$work/started"
STUB
# mkdir as found on PATH: records each call and makes nothing outside $work.
cat >"$work/stubs/mkdir" <<STUB
#!/bin/sh
echo "\$*" >>"$work/mkdir.log"
for arg; do
    case \$arg in
    /*) case \$arg in "$work"/*) ;; *) exit 1 ;; esac ;;
    esac
done
exec /bin/mkdir "\$@"
STUB
# A user the password database does not know.
printf '#!/bin/sh\nexit 2\n' >"$work/nopasswd/getent"
chmod +x "$work/bin/qrbmp" "$work/stubs/mkdir" "$work/nopasswd/getent"
touch "$work/a-file"

# check NAME EXPECT HOME|- [PATH prefix]: runs the launcher with that HOME
# (- for none) from $work/cwd. EXPECT is the folder it must make, "no mkdir"
# when it must make none, or - when only the start counts.
check() {
    local name=$1 folder=$2 home=$3 prefix=${4:-}
    rm -f "$work/started" "$work/mkdir.log"
    local env_args=(PATH="$prefix$work/stubs:$PATH")
    if [ "$home" = - ]; then env_args=(-u HOME "${env_args[@]}"); else env_args+=(HOME="$home"); fi
    (cd "$work/cwd" && env "${env_args[@]}" "$work/bin/qrbmp-launch" one 'two words') \
        >"$work/out" 2>&1 || true
    local problem=
    if [ "$(cat "$work/started" 2>/dev/null)" != "started one two words" ]; then
        problem="the program was not started with its arguments ($(cat "$work/out"))"
    elif [ "$folder" = "no mkdir" ] && [ -s "$work/mkdir.log" ]; then
        problem="it ran mkdir $(cat "$work/mkdir.log")"
    elif [ "$folder" != - ] && [ "$folder" != "no mkdir" ] && [ ! -d "$folder" ]; then
        problem="no folder $folder"
    fi
    if [ -n "$problem" ]; then
        echo "launcher, $name: FAILED: $problem" >&2
        failures=$((failures + 1))
    fi
}

check "a home" "$work/home/temp" "$work/home"
check "a home that reads as an option" "$work/cwd/-home/temp" -home
check "a home named --help" "$work/cwd/--help/temp" --help
check "no home at all" "no mkdir" - "$work/nopasswd:"
check "a home where no folder can be made" - "$work/a-file"

[ "$failures" -eq 0 ] || exit 1
echo "launcher: passed"
