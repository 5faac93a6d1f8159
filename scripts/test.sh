#!/usr/bin/env bash
# Installs what is missing (the test counterparts included), builds every
# target with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (scripts/run.sh's release build in build/ is left alone),
# and runs every test suite through ctest. A sanitizer finding fails its test;
# the benchmarks are built, not run.
set -euo pipefail
cd "$(dirname "$0")/.."
# A compiler cache, where one is installed, makes rebuilds of a fresh clone quick.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
./scripts/install-deps.sh --tests
# The folder order and the engine/window split, before anything is compiled.
python3 scripts/check-includes.py
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE="${VLT_BUILD_TYPE:-RelWithDebInfo}" -DVLT_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-sanitize
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd build-sanitize
ctest --output-on-failure -j "$(nproc)"
