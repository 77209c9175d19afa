#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds each, side by side, from a copy
# of its seed corpus, so the seeds in the repository stay as they are. A
# crash, a leak or a timeout fails the run; the input that caused it is kept
# under BUILD/fuzz-artifacts and its path printed.
#   run.sh BUILD SECONDS
set -uo pipefail
build=${1:?build directory}
seconds=${2:?seconds per target}
here=$(cd "$(dirname "$0")" && pwd)
targets=(form_file program names key_decoding copy_reader)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  mkdir -p "$work"
  cp -n "$here/corpus/$t/"* "$work/"
  "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" "$work" >"$build/fuzz-logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-logs/$t.log")
  corpus=$(ls "$build/fuzz-corpus/$t" | wc -l)
  if [ "$status" = 0 ]; then
    echo "fuzz $t: ${runs:-?} executions in ${seconds} s, corpus of $corpus inputs: no fault"
  else
    failed=1
    echo "fuzz $t: FAILED (status $status); log: $build/fuzz-logs/$t.log" >&2
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*broken rule|.*Test unit written to)" "$build/fuzz-logs/$t.log" >&2
  fi
done
exit "$failed"
