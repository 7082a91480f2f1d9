#!/usr/bin/env bash
# What stack-clash and control-flow protection cost: the program built as the
# Debian package builds it (dpkg-buildflags with hardening=+all, the shared
# libstdc++6) with neither, with each and with both, then the instructions of
# the start and of each key typed (valgrind, the same on every run) and the
# start-to-prompt time and CPU per key in a pty (medians of RUNS runs). Writes
# bench/hardening.md (or $RESULTS), headed by the commit it measured.
#   RUNS=7 bench/hardening.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
results=${RESULTS:-bench/hardening.md}
scripts/install-deps.sh bench || echo "bench/hardening.sh: measuring without the missing peers" >&2
command -v dpkg-buildflags >/dev/null || { echo "bench/hardening.sh: dpkg-buildflags is missing (apt-get install dpkg-dev)" >&2; exit 1; }
commit=$(git rev-parse --short HEAD 2>/dev/null || echo "no git")
[ -z "$(git status --porcelain --untracked-files=no -- src bench CMakeLists.txt 2>/dev/null)" ] ||
  commit="$commit with uncommitted changes to the code"
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-hardening-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQZ_BENCH=ON >/dev/null
cmake --build build-hardening-bench -j"$jobs" --target pty_bench floor >/dev/null
names=(none stack-clash cf-protection both)
extras=("" "-fstack-clash-protection" "-fcf-protection" "-fstack-clash-protection -fcf-protection")
for i in "${!names[@]}"; do
  dir=build-hardening-${names[$i]}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DQZ_STATIC_RUNTIME=OFF -DQZ_HARDENING=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags ${extras[$i]}" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
  cmake --build "$dir" -j"$jobs" --target quillzap >/dev/null
done

floor=build-hardening-bench/bench/floor
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "# What stack-clash and control-flow protection cost"
  echo
  echo "Written by \`bench/hardening.sh\` (RUNS=$runs); the README quotes this file."
  echo
  echo "- commit: $commit"
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- machine: $(uname -srm), $(nproc) cores"
  echo "- compiler: $(c++ --version | head -n 1)"
  echo "- every build: build type None, \`dpkg-buildflags\` with hardening=+all (\`$cxxflags\`, \`$ldflags\`), shared libstdc++6"
  echo
  echo "| build | added flags | start (instructions) | each key (instructions) | each name at choice 4 (instructions) | text (bytes) |"
  echo "|---|---|---|---|---|---|"
  for i in "${!names[@]}"; do
    prog=build-hardening-${names[$i]}/quillzap
    python3 bench/instructions.py "$prog" "$floor" > "$tmp"
    start=$(sed -n 's/^| start, [^|]* | \([0-9,]*\) |.*/\1/p' "$tmp")
    key=$(sed -n 's/^| each key typed [^|]* | \([0-9,]*\) |.*/\1/p' "$tmp")
    name=$(sed -n 's/^| each name at choice 4[^|]* | \([0-9,]*\) |.*/\1/p' "$tmp")
    text=$(size -A "$prog" | awk '$1 == ".text" { print $2 }')
    flags=${extras[$i]:+\`${extras[$i]}\`}
    echo "| ${names[$i]} | ${flags:-(none)} | $start | $key | $name | $text |"
  done
  echo
  echo "### The four builds in one pty run, interleaved run by run"
  echo
  args=()
  for i in "${!names[@]}"; do args+=("${names[$i]}=build-hardening-${names[$i]}/quillzap"); done
  build-hardening-bench/bench/pty_bench "$runs" "${args[@]}" "raw floor=$floor" |
    grep -E '^(Medians|\| measure |\|---|\| start to prompt|\| CPU per key|\| key to echo)' |
    sed -n '1,6p' | sed '1a\\'
} > "$tmp.out"
mv "$tmp.out" "$results"
echo "bench/hardening.sh: wrote $results" >&2
