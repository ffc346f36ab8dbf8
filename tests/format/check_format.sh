#!/usr/bin/env bash
# Checks that the product's sources (vcl/, qrimage/, app/) are formatted as
# .clang-format says, with the clang-format on PATH (Debian's clang-format
# package, which setup.sh installs; Debian 12's and 13's agree on them):
#   check_format.sh SOURCE_ROOT
# Fails naming each place that differs. Without clang-format it is skipped;
# under CI (CI set to anything but "", 0 or false) it fails instead.
set -euo pipefail

root=$1
if ! command -v clang-format >/dev/null; then
    case ${CI:-} in
    "" | 0 | false)
        echo "format: SKIPPED: clang-format is not installed"
        exit 77
        ;;
    *)
        echo "format: FAILED: clang-format is not installed (CI is set, so not skipped)" >&2
        exit 1
        ;;
    esac
fi
cd "$root"
mapfile -d '' files < <(find vcl qrimage app -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "format: FAILED: no sources under $root" >&2; exit 1; }
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "format: FAILED: the places above differ from .clang-format ($(clang-format --version));" \
        "clang-format -i FILE formats a file" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format says ($(clang-format --version))"
