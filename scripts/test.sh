#!/usr/bin/env bash
# Installs what is missing (the test counterparts included), builds every
# target with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (scripts/run.sh's release build in build/ is left alone),
# and runs every test suite through ctest. A sanitizer finding fails its test;
# the benchmarks are compiled, not linked or run (scripts/build.sh builds them).
# Every fuzz harness is built with clang as scripts/fuzz.sh builds it and run
# on its seeds and then on a fixed series of inputs mutated from them
# (VLT_FUZZ_RUNS inputs in all, default 500, from a fixed random seed; at
# most VLT_FUZZ_SECONDS, default 90, of CPU time a harness: a busy machine
# stretches that less than the wall clock, but still some (the costliest
# harness, 16 s on an idle core, took over 30 s beside a loaded one), so the
# limit stands well above what the inputs cost): a harness that no
# longer builds, or crashes or fails a check, fails the run as a failed test
# does, and it does so on every run of the same code, however busy the
# machine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests --fuzz
source scripts/compiler-cache.sh
# The folder order and the engine/window split, before anything is compiled.
python3 scripts/check-includes.py
# Every event pump behind the one yield the loop gate sees.
python3 scripts/check-event-pumps.py
# The test build takes about 2.2 GB; a full disk otherwise shows only as a
# linker failure deep in the build.
free_kb=$(df -Pk . 2>/dev/null | awk 'NR == 2 { print $4 }') || free_kb=""
if [ -n "$free_kb" ] && [ "$free_kb" -lt 3000000 ]; then
  echo "warning: only $((free_kb / 1024)) MB free in $(pwd); the test build needs about 2.2 GB" >&2
fi
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE="${VLT_BUILD_TYPE:-RelWithDebInfo}" -DVLT_SANITIZE=ON \
  -DVLT_SHARED_FOLDERS=ON -DVLT_BENCH_LINK=OFF "${launcher[@]}" >/dev/null
cmake --build build-sanitize
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# The harnesses first, their outcome kept, so that the test suites still run
# (and their summary still closes the output) when one fails.
fuzz_status=0
fuzz_started=$(date +%s)
VLT_FUZZ_RUNS="${VLT_FUZZ_RUNS:-500}" VLT_FUZZ_OPT_FLAGS="${VLT_FUZZ_OPT_FLAGS:--O1 -g1}" \
  ./scripts/fuzz.sh "${VLT_FUZZ_SECONDS:-90}" || fuzz_status=$?
echo "fuzz harnesses built and run in $(( $(date +%s) - fuzz_started )) s"
cd build-sanitize
# One job more than there are cores: several tests spend part of their time
# waiting on a server or a child program, and the core they leave idle is
# taken by the next test.
ctest_status=0
ctest --output-on-failure -j "$(( $(nproc) + 1 ))" || ctest_status=$?
if [ "$fuzz_status" -ne 0 ]; then
  # What each failed harness said, where a reader of only the run's last
  # lines still finds it: the check or the sanitizer's report, and the input.
  if [ -s ../build-fuzz/logs/failed ]; then
    while IFS=$'\t' read -r name status; do
      echo "== $name: $status" >&2
      grep -v -E '^(#[0-9]|INFO:|MS:|Done |stat::)' "../build-fuzz/logs/$name.log" | tail -n 40 >&2 || true
    done <../build-fuzz/logs/failed
  fi
  echo "a fuzz harness did not build or failed on its seeds (scripts/fuzz.sh, exit status $fuzz_status)" >&2
  exit "$fuzz_status"
fi
exit "$ctest_status"
