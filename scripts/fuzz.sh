#!/usr/bin/env bash
# Fuzzes the file readers: builds the harnesses of fuzz/ with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/, writes
# each harness's seeds with the program's own writers, then runs each one for
# SECONDS (default 60). An input that crashes a reader or fails a check is
# kept in build-fuzz/findings/<harness>/; the corpus grows in
# build-fuzz/corpus/<harness>/ from run to run.
# Only the harnesses named (all when none is) and the libraries they link
# are built, through ccache (scripts/compiler-cache.sh). A harness that does not build, or that fails
# on its seeds or within its time, fails the script (exit status 1); CI runs
# a fixed series of inputs a harness (scripts/test.sh), compiled with
# VLT_FUZZ_OPT_FLAGS="-O1 -g1" (about half the compile time of the default
# "-O2 -g", which fuzzes faster over a long run).
# With VLT_FUZZ_RUNS set, each harness instead runs, from a fresh copy of
# its seeds, that many inputs in all (its seeds among them), mutated from a
# fixed random seed: the same inputs on every machine and every run, so that
# CI goes red on a change, never on the luck of a run or the load of the
# machine. Nothing in such a run looks at the clock: SECONDS is then the CPU
# time a harness may use (ulimit -t), which a busy machine does not stretch,
# and a single input counts as a hang only after a wall-clock time far past
# any input's cost (libFuzzer measures -timeout on the wall clock).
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
# The harnesses named, or all of them.
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(vlt_fuzzers)
cmake --build build-fuzz --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

how_long=(-max_total_time="$seconds" -timeout=20)
cpu_seconds=unlimited
fixed=""
if [[ -n "${VLT_FUZZ_RUNS:-}" ]]; then
  fixed=1
  # -reload=0: the corpus folder is not read again on a timer.
  how_long=(-runs="$VLT_FUZZ_RUNS" -seed=1 -reload=0 -timeout="$(( seconds * 10 ))")
  cpu_seconds="$seconds"
  # Qt's hashes take a seed of their own in every process; a fixed one
  # keeps the order of hashed things, and with it the paths run, the same.
  export QT_HASH_SEED=0
fi

harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  for h in build-fuzz/fuzzbin/fuzz_*; do harnesses+=("$(basename "$h")"); done
fi
mkdir -p build-fuzz/logs
# The CPU seconds (user and system) the finished children of this shell
# have used, into `children_cpu` (`times` in a subshell would see only the
# subshell's).
children_cpu=0
note_children_cpu() {
  times >build-fuzz/logs/.times
  children_cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
                      printf "%.2f", t }' build-fuzz/logs/.times)
}
failed=()
# The harnesses that failed, a line each with what failed, for whoever
# reports the run (scripts/test.sh prints their logs after the test suites).
: >build-fuzz/logs/failed
for name in "${harnesses[@]}"; do
  corpus="build-fuzz/corpus/$name"
  if [[ -n "$fixed" ]]; then
    # The corpus an earlier run grew would change the series.
    corpus="build-fuzz/fixed-corpus/$name"
    rm -rf "$corpus"
  fi
  findings="build-fuzz/findings/$name"
  log="build-fuzz/logs/$name.log"
  mkdir -p "$corpus" "$findings"
  "build-fuzz/fuzzbin/$name" -write_seeds="$corpus" >/dev/null
  status=ok
  # -timeout: an input that takes this long (seconds) counts as a hang.
  # A harness past its CPU time is ended by the system (SIGXCPU).
  code=0
  note_children_cpu
  cpu_before=$children_cpu
  # Past the soft limit the system sends SIGXCPU, a few seconds later SIGKILL.
  (
    if [[ "$cpu_seconds" != unlimited ]]; then
      # The soft limit first: a hard limit below the soft one is refused.
      ulimit -S -t "$cpu_seconds" && ulimit -H -t $(( cpu_seconds + 5 )) || exit 125
    fi
    exec "build-fuzz/fuzzbin/$name" "$corpus" "${how_long[@]}" -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/"
  ) >"$log" 2>&1 || code=$?
  note_children_cpu
  if [[ $code -eq $(( 128 + 24 )) ]]; then
    status="FAILED: used up its $cpu_seconds s of CPU time (see $log)"
    failed+=("$name")
  elif [[ $code -eq $(( 128 + 9 )) ]]; then
    status="FAILED: killed, past its CPU time or out of memory (see $log)"
    failed+=("$name")
  elif [[ $code -ne 0 ]]; then
    status="FAILED (see $log and $findings/)"
    failed+=("$name")
  fi
  cpu_used=$(awk -v a="$children_cpu" -v b="$cpu_before" 'BEGIN { printf "%.1f", a - b }')
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)
  printf '%-24s %10s runs %6s new %7s s CPU  %s\n' "$name" "${runs:-?}" "${added:-?}" "$cpu_used" "$status"
  [[ "$status" == ok ]] || printf '%s\t%s\n' "$name" "$status" >>build-fuzz/logs/failed
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "Findings in: ${failed[*]}"
  exit 1
fi
