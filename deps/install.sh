#!/usr/bin/env bash
# Installs the pinned dependencies that Debian's archive lacks into a cache
# prefix keyed by the pins, and prints the prefix.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
key="$(cat "$here"/pins.env "$here"/install.sh | sha256sum | cut -c1-16)"
prefix="${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-deps/$key"
mkdir -p "$prefix"
echo "$prefix"
