#!/usr/bin/env bash
# The whole test run: install what is missing, check the format, build with
# warnings as errors and run every test, build a Release the same way, lint the
# man pages, build the Debian package and list it, then run every test again in
# an AddressSanitizer + UndefinedBehaviorSanitizer build (with clang, which
# also builds and runs the fuzz targets).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test || exit 1
jobs=$(nproc)
status=0
step() { printf '\n== %s\n' "$*"; }

step "format"
if ! scripts/check-format.sh; then status=1; fi

step "build and test (g++, warnings are errors)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_WERROR=ON >/dev/null || exit 1
cmake --build build -j"$jobs" || exit 1
(cd build && ctest --output-on-failure -j"$jobs") || status=1

step "Release build, tests included (g++, warnings are errors)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQZ_WERROR=ON >/dev/null || exit 1
cmake --build build-release -j"$jobs" >/dev/null || { cmake --build build-release 2>&1 | tail -n 30; status=1; }

step "man pages"
scripts/lint-man.sh build/man/quillzap.1 build/man/qzsetup.1 || status=1

step "Debian package"
DEBFULLNAME="quillzap test build" DEBEMAIL="test-build@quillzap.example" scripts/package.sh build-deb || status=1

step "sanitizer build and test (clang, ASan + UBSan, fuzz targets)"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQZ_WERROR=ON \
  -DQZ_SANITIZE=ON -DQZ_FUZZ=ON >/dev/null || exit 1
cmake --build build-sanitize -j"$jobs" || exit 1
(cd build-sanitize && ctest --output-on-failure -j"$jobs") || status=1

exit $status
