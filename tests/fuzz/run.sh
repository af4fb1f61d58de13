#!/usr/bin/env bash
# Runs every fuzz target of a DTS_FUZZ build on its seed corpus, all at once, each for a bounded
# time: DTS_FUZZ_SECONDS (default 60). Any finding (crash, leak, timeout, sanitizer report) fails
# the run; its input is saved as BUILD/fuzz/artifacts/TARGET/crash-* (or leak-*, timeout-*).
# The inputs a run adds go to BUILD/fuzz/corpus/TARGET, emptied first unless DTS_FUZZ_KEEP=1.
# Usage: run.sh BUILD_DIR [TARGET...]   (targets: effect_chunk effect_calls export_settings sound_file encoder_config)
set -uo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [TARGET...]}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
seconds=${DTS_FUZZ_SECONDS:-60}
targets=("$@")
((${#targets[@]})) || targets=(effect_chunk effect_calls export_settings sound_file encoder_config)

pids=()
for t in "${targets[@]}"; do
  exe="$build/tests/fuzz/${t}_fuzzer"
  [[ -x $exe ]] || { echo "fuzz: $exe is missing (build the target 'fuzzers')" >&2; exit 1; }
  # The scratch folder is the working directory: the encoder writes DTSEncLib.log there.
  [[ ${DTS_FUZZ_KEEP:-0} == 1 ]] || rm -rf "$build/fuzz/corpus/$t"
  mkdir -p "$build/fuzz/scratch/$t" "$build/fuzz/corpus/$t" "$build/fuzz/artifacts/$t"
  (cd "$build/fuzz/scratch/$t" &&
   UBSAN_OPTIONS=print_stacktrace=1 "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
     -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$t/" \
     "$build/fuzz/corpus/$t" "$here/seeds/$t") >"$build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz/$t.log")
  echo "fuzz: $t: ${runs:-?} executions in ${seconds} s, exit status $status (log: $build/fuzz/$t.log)"
  if ((status != 0)); then
    failed=1
    grep -E "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY|Test unit written" \
      "$build/fuzz/$t.log" | head -20
  fi
done
exit "$failed"
