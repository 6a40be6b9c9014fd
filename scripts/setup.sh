#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs before the project builds:
# system packages, the pinned dependencies Debian lacks, the interface's npm
# packages and those of the sidecar's end-to-end test, then a build.
# Idempotent: a second run only rebuilds what changed.
#
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build}"
shift || true

# A second build folder in the same run (the sanitizer build) skips the shared steps.
if [ -z "${TOLVANE_SKIP_PREPARE:-}" ]; then
  bash "$root/scripts/install-system-packages.sh"
fi
deps_prefix="$(bash "$root/deps/install.sh")"
if [ -z "${TOLVANE_SKIP_PREPARE:-}" ]; then
  bash "$root/scripts/build-frontend.sh"
  bash "$root/scripts/install-mcp-e2e-packages.sh"
fi

export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-ccache}"
cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}" \
  -DTOLVANE_DEPS_PREFIX="$deps_prefix" "$@" >/dev/null
cmake --build "$build_dir"
