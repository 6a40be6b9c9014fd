#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format
# says, and names the files that are not (fix them with `clang-format -i`).
# A formatter that fails for another reason (missing, crashed, unreadable
# style) fails the check with its own words.
#   check_format.sh <clang-format> <repository root>
set -euo pipefail
formatter="$1"
root="$2"
cd "$root"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
status=0
git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' |
  xargs -0 -n 50 -P "$(nproc)" "$formatter" --dry-run -Werror --style=file > "$output" 2>&1 ||
  status=$?
unformatted="$(grep -oE '^[^:]+\.(cpp|hpp|h|c):' "$output" | sort -u | sed 's/:$//' || true)"
if [ -n "$unformatted" ]; then
  echo "not formatted as .clang-format says:" >&2
  echo "$unformatted" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$formatter failed:" >&2
  cat "$output" >&2
  exit 1
fi
