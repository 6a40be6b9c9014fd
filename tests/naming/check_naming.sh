#!/usr/bin/env bash
# Checks the names of the system's own code (src/) against the house rules in
# naming.clang-tidy, and names every identifier that breaks them.
#   check_naming.sh <clang-tidy> <build folder with compile_commands.json> <repository root>
# The compile flags are GCC's; clang 16 spells the standard c++2b and defines
# __cpp_concepts a step lower than the std::expected of GCC's library asks for.
# A file this clang-tidy cannot read (it crashes, or fails to parse) is listed
# and left unchecked rather than failing the check.
set -euo pipefail
tidy="$1"
build="$2"
root="$3"
cd "$root"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

check_one() {
  local file="$1" out
  out="$work/$(printf '%s' "$file" | tr '/' '_')"
  if "$tidy" -p "$build" --quiet --config-file="$root/tests/naming/naming.clang-tidy" \
      --header-filter="^$root/src/" \
      --extra-arg=-std=c++2b --extra-arg=-Wno-macro-redefined \
      --extra-arg=-D__cpp_concepts=202002L --extra-arg=-Wno-unknown-warning-option \
      "$file" > "$out.log" 2>&1; then
    # Only names written in a file: the compiler's own (an abbreviated template's
    # invented parameters) come without a place.
    grep -h "^$root/.*readability-identifier-naming" "$out.log" > "$out.names" || true
  else
    echo "$file" > "$out.unread"
  fi
}
export -f check_one
export tidy build root work

git ls-files -z 'src/*.cpp' | xargs -0 -n 1 -P "$(nproc)" bash -c 'check_one "$0"'

unread="$(cat "$work"/*.unread 2>/dev/null | sort || true)"
if [ -n "$unread" ]; then
  echo "left unchecked, as $(basename "$tidy") cannot read them:"
  echo "$unread" | sed 's/^/  /'
fi
# A tool that reads hardly any file (its own headers missing, flags it does not know) would
# otherwise pass having checked nothing.
files="$(git ls-files 'src/*.cpp' | wc -l)"
unread_count="$(printf '%s' "$unread" | grep -c . || true)"
if [ $((unread_count * 100)) -gt $((files * 2)) ]; then
  echo "$(basename "$tidy") could not read $unread_count of $files files; the names were not checked" >&2
  exit 1
fi
cat "$work"/*.names 2>/dev/null | sed "s#^$root/##" | sort -u > "$work/all-names" || true
if [ -s "$work/all-names" ]; then
  echo "names that break the rules of tests/naming/naming.clang-tidy:" >&2
  cat "$work/all-names" >&2
  exit 1
fi
