#!/usr/bin/env bash
# Checks that the program, as built and as installed, carries no RPATH or
# RUNPATH: it links only system libraries, and a run path (an empty entry
# means the current folder) would let files beside it or in the folder it
# was started from stand in for them.
#   runpath.sh PROGRAM BUILD_DIR
set -euo pipefail

program=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in "$program" "$work/prefix/bin/qrbmp" "$work"/prefix/lib/qrbmp/modules/*.so; do
    dynamic=$(readelf -d "$file") || { echo "runpath: FAILED: readelf -d $file" >&2; exit 1; }
    grep -q NEEDED <<<"$dynamic" || { echo "runpath: FAILED: no dynamic section in $file" >&2; exit 1; }
    if grep -E 'RPATH|RUNPATH' <<<"$dynamic" >&2; then
        echo "runpath: FAILED: $file has a run path" >&2
        exit 1
    fi
done
echo "runpath: passed"
