#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs before the project builds:
# system packages, the pinned dependencies Debian lacks, the interface's npm
# packages and those of the sidecar's end-to-end test, then a build.
# Idempotent: a second run only rebuilds what changed.
#
#   scripts/setup.sh [--app] [build-dir] [extra cmake arguments...]
#
# With --app (the run command) only what the application needs is installed and
# built: no test suites, benchmarks or test-only packages. It also fills the cloud
# stand-in's model store (build-dir/model-store) with generated test models and
# gives the build the figure-count detectors' sizes and digests from it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app_only=""
if [ "${1:-}" = "--app" ]; then
  app_only=1
  shift
fi
build_dir="${1:-$root/build}"
shift || true

package_lists=(system-packages.txt)
[ -n "$app_only" ] || package_lists+=(test-packages.txt)

# A second build folder in the same run (the sanitizer build) skips the shared steps.
if [ -z "${TOLVANE_SKIP_PREPARE:-}" ]; then
  bash "$root/scripts/install-system-packages.sh" "${package_lists[@]}"
fi
deps_prefix="$(bash "$root/deps/install.sh")"
if [ -z "${TOLVANE_SKIP_PREPARE:-}" ]; then
  bash "$root/scripts/build-frontend.sh"
  [ -n "$app_only" ] || bash "$root/scripts/install-mcp-e2e-packages.sh"
fi

build_options=()
if [ -n "$app_only" ]; then
  pins="$build_dir/figcount-detector-pins.json"
  bash "$root/scripts/make-model-store.sh" "$build_dir/model-store" "$pins" \
    "$deps_prefix/share/llama.cpp/gguf-py"
  build_options=(-DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_FIGCOUNT_DETECTOR_PINS="$pins")
fi

export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-ccache}"
cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" \
  -DTOLVANE_DEPS_PREFIX="$deps_prefix" "${build_options[@]}" "$@" >/dev/null
cmake --build "$build_dir"
