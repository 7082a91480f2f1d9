#!/usr/bin/env bash
# Every figure the README quotes, made again: builds the program three ways
# (the source build's default, with the C++ runtime linked in; the Debian
# package's, with the shared libstdc++6; and the fully static one that
# scripts/run.sh makes) and the harnesses, installs the peers measured against
# (dialog, whiptail, pyte for the byte counts, strace, valgrind) when run as
# root, writes every table to bench/results.md (or $RESULTS) and the fuzz table
# to bench/fuzz.md (bench/fuzz.sh), each headed by the commit it measured, and
# copies the summary, the guards and those tables into the README; then the
# package's hardening costs and size (bench/hardening.sh, bench/package_size.sh).
#   RUNS=15 FUZZ_SECONDS=120 bench/run.sh     (about 12 minutes, and the package's)
# RESULTS elsewhere leaves the README alone; FUZZ_SECONDS=0 leaves the fuzz table.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-15}
results=${RESULTS:-bench/results.md}
jobs=${JOBS:-4}
began=$(date +%s)
scripts/install-deps.sh bench || echo "bench/run.sh: measuring without the missing peers" >&2
# The code measured is the tree as it stands now, before anything is built.
source bench/commit.sh
commit=$(measured_commit)
export QZ_BENCH_COMMIT=$commit  # the same for the scripts run below
configure() {  # directory, options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF "$@" >/dev/null
}
configure build-bench -DQZ_BENCH=ON
cmake --build build-bench -j"$jobs" --target quillzap pty_bench download_bench esc_bench config_bench floor \
  floor_static floor_tinfo floor_touch io_floor >/dev/null
configure build-bench-shared -DQZ_STATIC_RUNTIME=OFF
cmake --build build-bench-shared -j"$jobs" --target quillzap >/dev/null
configure build-bench-static -DQZ_STATIC_LINK=ON
cmake --build build-bench-static -j"$jobs" --target quillzap >/dev/null
configure build-bench-tests -DBUILD_TESTING=ON
cmake --build build-bench-tests -j"$jobs" --target unit_tests >/dev/null

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
body=$(mktemp)
figures=$(mktemp)
trap 'rm -f "$body" "$figures"' EXIT
export QZ_FIGURES=$figures
{
  echo "## Bytes per editing key"
  echo
  echo "From \`bench/bytes_bench.py\`:"
  echo
  /usr/bin/python3 bench/bytes_bench.py build-bench/quillzap
  echo
  echo "## A whole session"
  echo
  echo "From \`bench/session_bytes.py\`:"
  echo
  /usr/bin/python3 bench/session_bytes.py build-bench/quillzap
  echo
  echo "## The prompt programs in a pty"
  echo
  echo "From \`pty_bench\`: every build and every peer in one run, interleaved run by run. The raw floor"
  echo "(\`bench/floor.c\`) sets raw mode, writes the cleared screen and the prompt and echoes; the"
  echo "same-work floor (\`bench/floor_tinfo.c\`) first takes the locale and loads the terminal's"
  echo "description through the same libtinfo, as quillzap must; the static raw floor is linked as the"
  echo "static build is. CPU per key is over 50 letters typed back to back, each after the echo of"
  echo "the one before; CPU per key after a pause over 60 letters, each after a random gap of 1 to"
  echo "20 ms (the same gaps for every program in a run), the scheduler's count read around each key."
  echo "The raw floor with the same working set (\`bench/floor_touch.c\`) touches, for each key, as many"
  echo "lines and pages of code and data as quillzap does (\`bench/working_set.py\`, below)."
  echo "Pss and private dirty are read from /proc/PID/smaps_rollup at the prompt,"
  echo "VmHWM from /proc/PID/status: VmHWM counts every page mapped, the C library's included, which"
  echo "all processes share; Pss counts a shared page by its share."
  echo
  build-bench/bench/pty_bench "$runs" "quillzap, source build=build-bench/quillzap" \
    "quillzap, package build=build-bench-shared/quillzap" "quillzap, static build=build-bench-static/quillzap" \
    "raw floor=build-bench/bench/floor" "same-work floor=build-bench/bench/floor_tinfo" \
    "raw floor, static=build-bench/bench/floor_static" "raw floor, same working set=build-bench/bench/floor_touch"
  echo
  echo "## System calls"
  echo
  echo "From \`bench/syscalls.py\` (strace -f), the source build:"
  echo
  python3 bench/syscalls.py build-bench/quillzap build-bench/bench/floor build-bench/bench/floor_tinfo
  echo
  echo "## Instructions"
  echo
  echo "From \`bench/instructions.py\` (valgrind --tool=callgrind), the source build:"
  echo
  python3 bench/instructions.py build-bench/quillzap build-bench/bench/floor
  echo
  echo "## The working set of a key"
  echo
  echo "From \`bench/working_set.py\` (valgrind --tool=lackey), the source build and the floor that touches as much:"
  echo
  python3 bench/working_set.py "quillzap=build-bench/quillzap@qz::Console::wait()" \
    "raw floor, same working set=build-bench/bench/floor_touch@step10"
  echo
  echo "## The download loop"
  echo
  echo "From \`download_bench\`, the source build, interleaved run by run:"
  echo
  build-bench/bench/download_bench "${DOWNLOAD_RUNS:-15}" build-bench/quillzap 100000 build-bench/bench/io_floor
  echo
  echo "## 100 MiB of blanks before the items of QUILLZAP.CFG"
  echo
  echo "From \`config_bench\`, the source build, interleaved run by run:"
  echo
  build-bench/bench/config_bench "${DOWNLOAD_RUNS:-15}" build-bench/quillzap build-bench/bench/io_floor 100
  echo
  echo "## A lone Esc"
  echo
  echo "From \`esc_bench\`, the source build:"
  echo
  build-bench/bench/esc_bench "$runs" build-bench/quillzap
  echo
  build-bench/bench/esc_bench "$runs" build-bench/quillzap 50
  echo
  echo "## Terminal descriptions"
  echo
  build-bench-tests/tests/unit_tests --gtest_filter='TerminfoSweep.EveryInstalled*' |
    sed -n 's/^\([0-9]* descriptions, .*\)$/`terminfo_sweep_test` over every description `toe -a` lists: \1./p'
} >"$body"
{
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/run.sh\` (RUNS=$runs) in $((($(date +%s) - began) / 60)) minutes, builds included, before the fuzz table (\`bench/fuzz.sh\`, FUZZ_SECONDS=${FUZZ_SECONDS:-120} for each target, four at a time); the README quotes this file."
  echo
  echo "- commit: $commit"
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- machine: $(uname -srm), ${cpu:-unknown CPU}, $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "- compiler: $(c++ --version | head -n 1)"
  echo
  python3 bench/summary.py figures "$figures"
  cat "$body"
} >"$results.new"
mv "$results.new" "$results"
echo "bench/run.sh: results in $results"
if [ "${FUZZ_SECONDS:-120}" != 0 ]; then
  bench/fuzz.sh
fi
# The package's figures, which the README quotes too; PACKAGE=0 leaves them.
if [ -z "${RESULTS:-}" ] && [ "${PACKAGE:-1}" != 0 ]; then
  RUNS=${HARDENING_RUNS:-7} bench/hardening.sh
  bench/package_size.sh
fi
if [ -z "${RESULTS:-}" ]; then
  python3 bench/summary.py readme README.md "$results" bench/fuzz.md
  echo "bench/run.sh: README.md has the new figures"
fi
echo "bench/run.sh: $((($(date +%s) - began) / 60)) minutes in all"
