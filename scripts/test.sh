#!/usr/bin/env bash
# The whole test run: install what is missing, build, run every test, then run
# them all again in an AddressSanitizer + UndefinedBehaviorSanitizer build
# (with clang, which also builds and runs the fuzz targets).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1
jobs=$(nproc)
status=0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build -j"$jobs" || exit 1
(cd build && ctest --output-on-failure -j"$jobs") || status=1

CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DQZ_SANITIZE=ON -DQZ_FUZZ=ON -DQZ_BENCH=OFF >/dev/null || exit 1
cmake --build build-sanitize -j"$jobs" || exit 1
(cd build-sanitize && ctest --output-on-failure -j"$jobs") || status=1

exit $status
