#!/usr/bin/env bash
# Builds the program three ways (the source build's default, with the C++
# runtime linked in; the Debian package's, with the shared libstdc++6; and the
# fully static one that scripts/run.sh makes) and the harnesses, installs the
# peers measured against (dialog, whiptail) when run as root, and writes every
# table to bench/results.md (or $RESULTS), headed by the commit, the date and
# the machine, so the README's figures can be made again.
#   RUNS=15 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-15}
results=${RESULTS:-bench/results.md}
scripts/install-deps.sh bench || echo "bench/run.sh: measuring without the missing peers" >&2
# The code measured is the tree as it stands now, before anything is built.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo "no git")
[ -z "$(git status --porcelain --untracked-files=no -- src bench CMakeLists.txt 2>/dev/null)" ] ||
  commit="$commit with uncommitted changes to the code"
configure() {  # directory, options...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF "$@" >/dev/null
}
configure build-bench -DQZ_BENCH=ON
cmake --build build-bench -j"$(nproc)" --target quillzap pty_bench download_bench esc_bench config_bench floor \
  floor_static io_floor >/dev/null
configure build-bench-shared -DQZ_STATIC_RUNTIME=OFF
cmake --build build-bench-shared -j"$(nproc)" --target quillzap >/dev/null
configure build-bench-static -DQZ_STATIC_LINK=ON
cmake --build build-bench-static -j"$(nproc)" --target quillzap >/dev/null


cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/run.sh\` (RUNS=$runs); the README quotes this file."
  echo
  echo "- commit: $commit"
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- machine: $(uname -srm), ${cpu:-unknown CPU}, $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)"
  echo "- compiler: $(c++ --version | head -n 1)"
  echo
  echo "## The source build's default (C++ runtime linked in)"
  echo
  build-bench/bench/pty_bench "$runs" build-bench/quillzap build-bench/bench/floor
  echo
  echo "## As the Debian package builds it (shared libstdc++6)"
  echo
  build-bench/bench/pty_bench "$runs" build-bench-shared/quillzap build-bench/bench/floor
  echo
  echo "## The static build (QZ_STATIC_LINK=ON, as scripts/run.sh makes it)"
  echo
  echo "(the raw floor here is linked fully statically too)"
  echo
  build-bench/bench/pty_bench "$runs" build-bench-static/quillzap build-bench/bench/floor_static
  echo
  echo "## The download loop"
  echo
  build-bench/bench/download_bench "${DOWNLOAD_RUNS:-15}" build-bench/quillzap 100000 build-bench/bench/io_floor
  echo
  echo "## 100 MiB of blanks before the items of QUILLZAP.CFG"
  echo
  build-bench/bench/config_bench "${DOWNLOAD_RUNS:-15}" build-bench/quillzap build-bench/bench/io_floor 100
  echo
  echo "## Instructions"
  echo
  python3 bench/instructions.py build-bench/quillzap build-bench/bench/floor
  echo
  echo "## A lone Esc"
  echo
  build-bench/bench/esc_bench "$runs" build-bench/quillzap
  echo
  build-bench/bench/esc_bench "$runs" build-bench/quillzap 50
} > "$tmp"
cat "$tmp" > "$results"
rm -f "$tmp"
trap - EXIT
echo "bench/run.sh: results in $results"
