#!/usr/bin/env bash
# Fails naming each program that needs, from its start, a library that is to be
# opened only when first used.
#   check_late_libraries.sh <program>...
set -euo pipefail
late='^lib(vips|espeak-ng|curl)\.so'
status=0
for program in "$@"; do
  needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  [[ -n "$needed" ]] || { echo "$program: readelf found no needed libraries"; exit 1; }
  while read -r library; do
    if [[ "$library" =~ $late ]]; then
      echo "$program loads $library at start"
      status=1
    fi
  done <<< "$needed"
done
exit "$status"
