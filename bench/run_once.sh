#!/usr/bin/env bash
# Runs one benchmark program briefly, as the test command does with each, so
# that none can stop running unnoticed: it fails when the program exits
# non-zero, runs no benchmark, or any benchmark reports an error.
#   bench/run_once.sh <benchmark-program> [more benchmark flags...]
set -euo pipefail
program="$1"
shift
results="$(mktemp)"
trap 'rm -f "$results"' EXIT

TOLVANE_BENCH_ONCE=1 "$program" --benchmark_min_time=0.01 --benchmark_repetitions=1 \
  --benchmark_out="$results" --benchmark_out_format=json "$@"

if ! grep -q '"name":' "$results"; then
  echo "$(basename "$program"): no benchmark ran" >&2
  exit 1
fi
if grep -q '"error_occurred": true' "$results"; then
  echo "$(basename "$program"): a benchmark reported an error:" >&2
  grep -A1 '"error_occurred": true' "$results" | grep '"error_message"' >&2 || true
  exit 1
fi
