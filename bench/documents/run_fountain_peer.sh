#!/usr/bin/env bash
# Times our Fountain parser and the npm parser fountain-js on the same
# generated feature-length screenplay, in one run, and prints the ratio.
#   bench/documents/run_fountain_peer.sh [build-folder]
# The build folder (default build/release) must hold bench_documents; a
# Release build gives the meaningful number.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/release}"
bench="$(find "$build" -name bench_documents -type f -perm -u+x | head -n 1)"
if [[ -z "$bench" ]]; then
  echo "bench_documents not found under $build; build the target bench_documents first" >&2
  exit 1
fi

if [[ ! -d "$here/peer/node_modules/fountain-js" ]]; then
  (cd "$here/peer" && npm ci --no-audit --no-fund --silent)
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
script="$scratch/feature.fountain"
"$bench" "--write-screenplay=$script"
echo "screenplay: $(wc -l <"$script") lines, $(wc -c <"$script") bytes"

ours_ns="$("$bench" --benchmark_filter='^BM_ParseFountainFeature$' --benchmark_min_time=2 \
  --benchmark_format=json | node -e '
    let s = ""; process.stdin.on("data", d => s += d).on("end", () => {
      const b = JSON.parse(s).benchmarks[0];
      const scale = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 }[b.time_unit];
      console.log(b.real_time * scale);
    });')"
peer_ns="$(node "$here/peer/time_fountain.js" "$script" 2 | node -e '
    let s = ""; process.stdin.on("data", d => s += d).on("end", () => console.log(JSON.parse(s).ns_per_parse));')"

node -e '
  const [ours, peer] = process.argv.slice(1).map(Number);
  console.log(`ours:        ${(ours / 1e6).toFixed(3)} ms per parse`);
  console.log(`fountain-js: ${(peer / 1e6).toFixed(3)} ms per parse`);
  console.log(`ratio (fountain-js / ours): ${(peer / ours).toFixed(2)}`);
' "$ours_ns" "$peer_ns"
