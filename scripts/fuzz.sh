#!/usr/bin/env bash
# Runs the fuzz targets longer than the test command does, in the sanitizer
# build (configured here when it is not yet):
#
#   scripts/fuzz.sh [target] [seconds]
#
# The target is a name of tests/fuzz (fountain, json_text, ...; all of them
# when left out, one after the other), the seconds are per target (60 unless
# given). An input that crashes a target is written to build/asan/fuzz-crashes
# and its path printed; run the target on that file to replay it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/asan"
seconds="${2:-60}"
if [ -n "${1:-}" ]; then
  targets=("$1")
else
  targets=()
  for source in "$root"/tests/fuzz/*.cpp; do
    name="$(basename "$source" .cpp)"
    [ "$name" = driver ] || targets+=("$name")
  done
fi

export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-ccache}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTOLVANE_DEPS_PREFIX="$(bash "$root/deps/install.sh")" -DTOLVANE_SANITIZE=ON >/dev/null
fi
cmake --build "$build_dir" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    "$build_dir/bin/fuzz_$target" --seconds="$seconds" --crash-dir="$build_dir/fuzz-crashes" \
    "$root/tests/fuzz/corpus/$target" || status=1
done
exit "$status"
