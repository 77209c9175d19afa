#!/bin/sh
# Runs every benchmark of a build made with the bench preset and prints the
# figures. BENCH_KEYS and BENCH_RUNS set the size of the typing benchmark,
# MODEL_TRIALS the runs of each case of the scheme's model.
set -eu
build=${1:-build-bench}
"$build/bench/veradozi_bench"
echo
"$build/bench/veradozi_pty_bench" "$build/veradozi" "$build/bench/veradozi_bare_echo" \
  "${BENCH_KEYS:-2000}" "${BENCH_RUNS:-7}"
echo
"$build/bench/veradozi_scheme_model" "${MODEL_TRIALS:-20000}"
