#!/usr/bin/env bash
# Fuzzes the file readers: builds the harnesses of fuzz/ with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/, writes
# each harness's seeds with the program's own writers, then runs each one for
# SECONDS (default 60). An input that crashes a reader or fails a check is
# kept in build-fuzz/findings/<harness>/; the corpus grows in
# build-fuzz/corpus/<harness>/ from run to run.
# Only the harnesses and the libraries they link are built, through ccache
# (scripts/compiler-cache.sh). A harness that does not build, or that fails
# on its seeds or within its time, fails the script (exit status 1); CI runs
# it for a few seconds a harness (scripts/test.sh), compiled with
# VLT_FUZZ_OPT_FLAGS="-O1 -g1" (about half the compile time of the default
# "-O2 -g", which fuzzes faster over a long run).
# With VLT_FUZZ_RUNS set, each harness instead runs its seeds and then that
# many inputs in all, mutated from a fixed random seed: the same inputs on
# every machine and every run, so that CI goes red on a change, never on the
# luck of a run (SECONDS then only bounds a harness that runs slow).
#   scripts/fuzz.sh [SECONDS] [HARNESS...]     e.g. scripts/fuzz.sh 30 fuzz_map_file
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
./scripts/install-deps.sh --fuzz
source scripts/compiler-cache.sh
opt_flags="${VLT_FUZZ_OPT_FLAGS:--O2 -g} -DNDEBUG"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt_flags" \
  -DVLT_FUZZ=ON -DVLT_BUILD_TESTS=OFF -DVLT_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target vlt_fuzzers

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

how_long=(-max_total_time="$seconds")
if [[ -n "${VLT_FUZZ_RUNS:-}" ]]; then
  how_long=(-runs="$VLT_FUZZ_RUNS" -seed=1 -max_total_time="$seconds")
fi

harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  for h in build-fuzz/fuzzbin/fuzz_*; do harnesses+=("$(basename "$h")"); done
fi
mkdir -p build-fuzz/logs
failed=()
for name in "${harnesses[@]}"; do
  corpus="build-fuzz/corpus/$name"
  findings="build-fuzz/findings/$name"
  log="build-fuzz/logs/$name.log"
  mkdir -p "$corpus" "$findings"
  "build-fuzz/fuzzbin/$name" -write_seeds="$corpus" >/dev/null
  status=ok
  # -timeout: an input that takes this long (seconds) counts as a hang.
  if ! "build-fuzz/fuzzbin/$name" "$corpus" "${how_long[@]}" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    status="FAILED (see $log and $findings/)"
    failed+=("$name")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-24s %10s runs  %s\n' "$name" "${runs:-?}" "$status"
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Findings in: ${failed[*]}"
  exit 1
fi
