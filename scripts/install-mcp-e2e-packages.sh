#!/usr/bin/env bash
# Installs the pinned npm packages of the sidecar's end-to-end test (the MCP SDK
# client) into tests/mcp_e2e/node_modules, only when the lock file changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root/tests/mcp_e2e"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
