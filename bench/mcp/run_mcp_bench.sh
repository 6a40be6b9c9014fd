#!/bin/sh
# Tool calls through the sidecar beside the same requests sent straight to the
# bridge (see mcp_round_trip.mjs): get_health, list_projects, read_file and write_file of
# 1 MB, list_shots of 40 shots with stills and read_file with the paragraphs of
# a 3 MiB document, 200 calls each unless told (a tenth of them for the 3 MiB
# read), p50 and p99 and their ratios; then a ping's answer time with 20 slow
# tool calls in flight beside none (mcp_ping_under_load.mjs), as many pings;
# then 40 image starts at once (as many as the calls when fewer) beside another
# agent's health calls (mcp_starts_under_load.mjs), rendered on the cloud
# stand-in, then on the ComfyUI stand-in at three seconds a render; then as
# many starts as calls from one agent, and eight agents of 40 starts each at
# once (with the host's threads before, after and once idle ones have ended),
# both on the cloud stand-in.
#   bench/mcp/run_mcp_bench.sh <build-dir> [calls]
# Needs the MCP SDK packages of tests/mcp_e2e (scripts/install-mcp-e2e-packages.sh).
set -eu
build=${1:?usage: run_mcp_bench.sh <build-dir> [calls]}
calls=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
node "$here/mcp_round_trip.mjs" "$build/bin/tolvane-mcp" "$build/bin/tolvane-bridge-host" "$calls"
node "$here/mcp_ping_under_load.mjs" "$build/bin/tolvane-mcp" "$calls"
starts=$((calls < 40 ? calls : 40))
for backend in cloud comfyui; do
  node "$here/mcp_starts_under_load.mjs" "$build/bin/tolvane-mcp" "$build/bin/tolvane-bridge-host" "$starts" "$backend"
done
node "$here/mcp_starts_under_load.mjs" "$build/bin/tolvane-mcp" "$build/bin/tolvane-bridge-host" "$calls" cloud
node "$here/mcp_starts_under_load.mjs" "$build/bin/tolvane-mcp" "$build/bin/tolvane-bridge-host" "$starts" cloud 8
