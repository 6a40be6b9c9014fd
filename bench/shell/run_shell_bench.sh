#!/bin/sh
# Runs the desktop shell against the bare WebKitGTK program and prints the table.
#   bench/shell/run_shell_bench.sh <build-dir> [launches] [calls]
set -eu
build=${1:?usage: run_shell_bench.sh <build-dir> [launches] [calls]}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
cmake --build "$build" --target tolvane-studio bench_shell_bare_webview
exec node "$here/shell_bench.mjs" "$build/bin/tolvane-studio" \
  "$build/bin/bench_shell_bare_webview" "$source_dir/frontend/dist" "${2:-10}" "${3:-10000}"
