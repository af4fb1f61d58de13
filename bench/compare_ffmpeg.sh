#!/usr/bin/env bash
# Whole-process speed of `dtsexport` beside ffmpeg's own DTS encoder on the same 32 s WAVE files
# (5.1 at 48 kHz coded at 1509750 bit/s, stereo at 44.1 kHz at 1234800 bit/s), both pinned to one
# core, each run several times in turn; then the encoder library's own realtime factor.
# Usage: bench/compare_ffmpeg.sh [build-dir] [runs]   (the build must have DTS_BUILD_BENCH on)
set -euo pipefail
build=${1:-build}
runs=${2:-5}
[[ -d "$build" ]] || { echo "no build directory $build" >&2; exit 1; }
build=$(cd "$build" && pwd)
bench="$build/bench/dts_encoder_bench"
export_cmd="$build/host/dtsexport/dtsexport"
for tool in "$bench" "$export_cmd"; do
    [[ -x "$tool" ]] || { echo "no $tool: build first (with DTS_BUILD_BENCH on)" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is missing" >&2; exit 1; }
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-input="$tmp"

# Runs the two commands of a case `runs` times in turn and prints, per command, the least wall time
# and the largest peak resident size.
python3 - "$tmp" "$runs" "${pin[@]}" -- "$export_cmd" <<'PY'
import os, subprocess, sys, time
tmp, runs = sys.argv[1], int(sys.argv[2])
rest = sys.argv[3:]
pin = rest[:rest.index("--")]
dtsexport = rest[rest.index("--") + 1]
cases = [("5.1 48 kHz, 1509750 bit/s", "surround51_48k", ["--rate", "1509750"]),
         ("stereo 44.1 kHz, 1234800 bit/s", "stereo_44k", ["--rate", "1234800"])]

# GNU time reports the peak resident size of the command alone (a child forked from this script
# would start with the script's own pages counted). The commands run in the scratch directory, where
# the library leaves its report.
rss_file = os.path.join(tmp, "rss")
def timed(cmd):
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + pin + cmd, cwd=tmp,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), run.stderr.decode()))
    return wall, int(open(rss_file).read().split()[-1])

print("%d s of input, one core, least wall time of %d runs each" % (32, runs))
print("%-32s %10s %10s %10s %8s %8s" % ("input", "dtsexport", "ffmpeg", "ratio", "ours MiB", "ff MiB"))
for name, stem, opts in cases:
    wav = os.path.join(tmp, stem + ".wav")
    ours = [dtsexport, "-q", wav, "-o", os.path.join(tmp, stem + ".dts")] + opts
    theirs = ["ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", wav, "-c:a", "dca", "-strict", "-2",
              "-f", "dts", "-y", os.path.join(tmp, stem + ".ff.dts")]
    best = {"ours": (1e9, 0), "ffmpeg": (1e9, 0)}
    for _ in range(runs):
        for key, cmd in (("ours", ours), ("ffmpeg", theirs)):
            wall, rss = timed(cmd)
            best[key] = (min(best[key][0], wall), max(best[key][1], rss))
    print("%-32s %9.2fs %9.2fs %10.3f %8.1f %8.1f" % (name, best["ours"][0], best["ffmpeg"][0],
          best["ours"][0] / best["ffmpeg"][0], best["ours"][1] / 1024, best["ffmpeg"][1] / 1024))
PY

"${pin[@]}" "$bench" --benchmark_filter='Surround51_48k_1509750/|Stereo_44k_1234800/' --benchmark_repetitions="$runs" \
    --benchmark_format=json --benchmark_out="$tmp/ours.json" --benchmark_out_format=json >/dev/null
python3 - "$tmp/ours.json" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        key = "5.1 48 kHz" if "Surround51" in b["name"] else "stereo 44.1 kHz"
        best[key] = max(best.get(key, 0), b["realtime"])
print("library alone (DTSEncInit to DTSEncClose), best of the repetitions:")
for key, rtf in best.items():
    print("  %-16s %6.1fx realtime" % (key, rtf))
PY
