#!/bin/sh
# The download routine beside curl on loopback: one file (1024 MiB unless
# told) served by the cloud stand-in's model store, fetched by
# bench_model_download (presign, then stream to disk) and by `curl -o` from
# the same URL, alternately, best of each kept; the routine flushes the file
# to disk before its rename, so curl is also timed with the same flush after
# it (`sync FILE`). Prints the throughputs, the ratios
# ratio and the routine's peak resident size at a tenth of the file and at
# the end.
#   bench/model_download/run_model_download_bench.sh <build-dir> [size-mib] [rounds]
set -eu
build=${1:?usage: run_model_download_bench.sh <build-dir> [size-mib] [rounds]}
size_mib=${2:-1024}
rounds=${3:-2}
work=$(mktemp -d /tmp/tolvane-dl-bench.XXXXXX)
standin_pid=
cleanup() {
    [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/files/bench" "$work/app/ckpt"
head -c "$((size_mib * 1048576))" /dev/urandom > "$work/files/bench/model.bin"

# The stand-in runs until its standard input closes: this script holds it open.
mkfifo "$work/standin.in" "$work/standin.out"
exec 3<> "$work/standin.in"
"$build/bin/tolvane-cloud-standin" --port 0 --files "$work/files" <&3 > "$work/standin.out" &
standin_pid=$!
read -r listening < "$work/standin.out"
port=${listening##*:}
base="http://127.0.0.1:$port"

best_ours=0
best_curl=0
best_curl_sync=0
hwm_tenth=
hwm_end=
faster() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }
round=0
while [ "$round" -lt "$rounds" ]; do
    rm -f "$work/app/ckpt/model.bin" "$work/curl.bin"
    line=$("$build/bin/bench_model_download" "$base" "$work/app" bench model.bin \
        "$work/app/ckpt/model.bin" | grep '^result ')
    ours=$(echo "$line" | sed 's/.*mib_per_s=\([^ ]*\).*/\1/')
    hwm_tenth=$(echo "$line" | sed 's/.*vmhwm_kib_at_10pct=\([^ ]*\).*/\1/')
    hwm_end=$(echo "$line" | sed 's/.*vmhwm_kib_end=\([^ ]*\).*/\1/')
    seconds=$(curl -s -o "$work/curl.bin" -w '%{time_total}' "$base/r2/bench/model.bin")
    theirs=$(awk -v s="$seconds" -v m="$size_mib" 'BEGIN { printf "%.1f", m / s }')
    rm -f "$work/curl.bin"
    started=$(date +%s.%N)
    curl -s -o "$work/curl.bin" "$base/r2/bench/model.bin"
    sync "$work/curl.bin"
    synced=$(awk -v a="$started" -v b="$(date +%s.%N)" -v m="$size_mib" \
        'BEGIN { printf "%.1f", m / (b - a) }')
    cmp -s "$work/app/ckpt/model.bin" "$work/files/bench/model.bin"
    cmp -s "$work/curl.bin" "$work/files/bench/model.bin"
    best_ours=$(faster "$best_ours" "$ours")
    best_curl=$(faster "$best_curl" "$theirs")
    best_curl_sync=$(faster "$best_curl_sync" "$synced")
    round=$((round + 1))
done

echo "file                 ${size_mib} MiB, best of $rounds"
echo "routine              $best_ours MiB/s"
echo "curl -o              $best_curl MiB/s"
echo "curl -o, then sync   $best_curl_sync MiB/s"
awk -v a="$best_ours" -v b="$best_curl" 'BEGIN { printf "ratio to curl        %.3f\n", a / b }'
awk -v a="$best_ours" -v b="$best_curl_sync" \
    'BEGIN { printf "ratio to curl + sync %.3f\n", a / b }'
echo "routine peak RSS     ${hwm_tenth} KiB at 10%, ${hwm_end} KiB at the end"
