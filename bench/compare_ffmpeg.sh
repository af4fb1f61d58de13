#!/usr/bin/env bash
# Times ffmpeg's own DTS encoder (default settings) and this encoder library on the same 30 s inputs,
# both pinned to one core, and prints their realtime factors side by side.
# Usage: bench/compare_ffmpeg.sh [build-dir]   (the build must have DTS_BUILD_BENCH on)
set -euo pipefail
build=${1:-build}
bench="$build/bench/dts_encoder_bench"
[[ -x "$bench" ]] || { echo "no $bench: build with -DDTS_BUILD_BENCH=ON" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing" >&2; exit 1; }
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-input="$tmp"

ffmpeg_rtf() {
    local start end
    start=$(date +%s.%N)
    "${pin[@]}" ffmpeg -nostdin -v error -threads 1 -i "$tmp/$1.wav" -c:a dca -strict -2 -f dts -y "$tmp/$1.dts"
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", 30 / (e - s) }'
}
ff51=$(ffmpeg_rtf surround51_48k)
ff20=$(ffmpeg_rtf stereo_44k)

"${pin[@]}" "$bench" --benchmark_filter='Surround51_48k_1509750/|Stereo_44k_1234800/' \
    --benchmark_format=json --benchmark_out="$tmp/ours.json" --benchmark_out_format=json >/dev/null
read -r our51 our20 < <(python3 - "$tmp/ours.json" <<'PY'
import json, sys
runs = {b["name"]: b["realtime"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
pick = lambda key: next(v for k, v in runs.items() if key in k)
print("%.1f %.1f" % (pick("Surround51_48k"), pick("Stereo_44k")))
PY
)
echo "30 s of input, one core; ours at 1509750 (5.1) and 1234800 bit/s (stereo), ffmpeg with its defaults"
printf '%-20s %14s %14s %8s\n' "input" "ours (x rt)" "ffmpeg (x rt)" "ratio"
awk -v a="$our51" -v b="$ff51" 'BEGIN { printf "%-20s %14s %14s %8.2f\n", "5.1 48 kHz", a, b, a / b }'
awk -v a="$our20" -v b="$ff20" 'BEGIN { printf "%-20s %14s %14s %8.2f\n", "stereo 44.1 kHz", a, b, a / b }'
