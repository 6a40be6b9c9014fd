#!/usr/bin/env bash
# sqlite-vec: the loadable extension vec0.so.   recipes/sqlite_vec.sh <work> <stage>
set -euo pipefail
work="$1" stage="$2"
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fetch_npm_package sqlite-vec-linux-x64 "$SQLITE_VEC_VERSION" "$work/npm"
install -D -m 0644 "$work/npm/package/vec0.so" "$stage/lib/vec0.so"
