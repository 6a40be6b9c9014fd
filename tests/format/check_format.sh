#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format
# says, and names the files that are not (fix them with `clang-format -i`).
#   check_format.sh <clang-format> <repository root>
set -euo pipefail
formatter="$1"
root="$2"
cd "$root"
git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' |
  xargs -0 -n 50 -P "$(nproc)" "$formatter" --dry-run -Werror --style=file 2>&1 |
  grep -oE '^[^:]+\.(cpp|hpp|h|c):' | sort -u | sed 's/:$//' > "${TMPDIR:-/tmp}/unformatted.$$" || true
if [ -s "${TMPDIR:-/tmp}/unformatted.$$" ]; then
  echo "not formatted as .clang-format says:" >&2
  cat "${TMPDIR:-/tmp}/unformatted.$$" >&2
  rm -f "${TMPDIR:-/tmp}/unformatted.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/unformatted.$$"
