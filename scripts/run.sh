#!/usr/bin/env bash
# Sets the machine up, builds, and starts the application.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" "$root/build/app"
exec "$root/build/app/src/app/tolvane-studio" "$@"
