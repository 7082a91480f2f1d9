#!/usr/bin/env bash
# The whole test run: install what is missing, check the format, build with
# warnings as errors and run every test, build a Release the same way, lint the
# man pages, build the Debian package and list it, then run every test again in
# an AddressSanitizer + UndefinedBehaviorSanitizer build (with clang, which
# also builds and runs the fuzz targets). The last line names every step and
# its result, so a failure early on is not hidden behind a later step's output.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts/install-deps.sh test || exit 1
jobs=$(nproc)
status=0
results=()
current=""
step() {
  current=$1
  printf '\n== %s\n' "$2"
}
# Records the current step's result; a failed step fails the whole run.
passed() { results+=("$current passed"); }
failed() {
  results+=("$current FAILED")
  status=1
}
summary() {
  local line
  line=$(printf '%s, ' "${results[@]}")
  printf '\ntest.sh: %s; %s\n' "${line%, }" "$([ "$status" = 0 ] && echo "all passed" || echo "FAILED")"
  exit $status
}
# A step whose build cannot even start stops the run, still with its summary.
stop() {
  failed
  # The package's test in the background ends first (every script in it has a deadline).
  [ -z "${installed_pid:-}" ] || wait "$installed_pid"
  summary
}

step format "format"
if scripts/check-format.sh; then passed; else failed; fi

step build "build (g++, warnings are errors)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_WERROR=ON >/dev/null || stop
cmake --build build -j"$jobs" || stop
passed

step tests "unit and end-to-end tests"
if (cd build && ctest --output-on-failure -j"$jobs"); then passed; else failed; fi

step release "Release build, tests included (g++, warnings are errors)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQZ_WERROR=ON >/dev/null || stop
if cmake --build build-release -j"$jobs" >/dev/null; then passed; else
  cmake --build build-release 2>&1 | tail -n 30
  failed
fi

step release-clang "Release build, tests included (clang, warnings are errors)"
# FORTIFY's inline wrappers meet only clang's optimised builds: a packager may
# build with either compiler.
CC=clang CXX=clang++ cmake -S . -B build-release-clang -DCMAKE_BUILD_TYPE=Release -DQZ_WERROR=ON >/dev/null || stop
if cmake --build build-release-clang -j"$jobs" >/dev/null; then passed; else
  cmake --build build-release-clang 2>&1 | tail -n 30
  failed
fi

step man "man pages"
if scripts/lint-man.sh build/man/quillzap.1 build/man/qzsetup.1; then passed; else failed; fi

step package "Debian package"
# The unit tests ran above; the package's own run of them is dpkg-buildpackage's.
if DEB_BUILD_OPTIONS="nocheck parallel=$((jobs < 4 ? jobs : 4))" scripts/package.sh build-deb; then
  passed
else failed; fi

# The package's own end-to-end test (debian/tests/e2e, what autopkgtest runs)
# against the programs unpacked from the package just built, beside the
# sanitizer build below; its report follows that step's.
installed=$(mktemp -d /tmp/qz-installed-XXXXXX)
trap 'rm -rf "$installed"' EXIT
installed_test() {
  local deb
  deb=$(ls build-deb/quillzap_*_"$(dpkg --print-architecture)".deb 2>/dev/null) &&
    dpkg-deb -x "$deb" "$installed/root" && mkdir "$installed/logs" &&
    QZ_BINDIR="$installed/root/usr/bin" AUTOPKGTEST_ARTIFACTS="$installed/logs" sh debian/tests/e2e
}
installed_test > "$installed/report" 2>&1 &
installed_pid=$!

step sanitize-build "sanitizer build (clang, ASan + UBSan, fuzz targets)"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQZ_WERROR=ON \
  -DQZ_SANITIZE=ON -DQZ_FUZZ=ON >/dev/null || stop
cmake --build build-sanitize -j"$jobs" || stop
passed

step sanitize-tests "every test again under the sanitizers, and the fuzz targets"
if (cd build-sanitize && ctest --output-on-failure -j"$jobs"); then passed; else failed; fi

step installed "the package's end-to-end test (debian/tests/e2e) on its unpacked programs"
wait "$installed_pid"
rc=$?
installed_pid=""
cat "$installed/report"
if [ $rc = 0 ]; then passed; else failed; fi

summary
