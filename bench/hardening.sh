#!/usr/bin/env bash
# What stack-clash and control-flow protection cost: the program built as the
# Debian package builds it (dpkg-buildflags with hardening=+all, the shared
# libstdc++6) with neither, with each and with both, and beside them with no
# hardening at all (no dpkg-buildflags hardening, QZ_HARDENING off, not PIE:
# what the hardening as a whole costs), then the instructions of
# the start and of each key typed (valgrind, the same on every run) and the
# start-to-prompt time and CPU per key in a pty (medians of RUNS runs). Writes
# bench/hardening.md (or $RESULTS), headed by the commit it measured, with the
# functions that stack-clash protection probes page by page (objdump -d).
#   RUNS=7 bench/hardening.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
results=${RESULTS:-bench/hardening.md}
scripts/install-deps.sh bench || echo "bench/hardening.sh: measuring without the missing peers" >&2
command -v dpkg-buildflags >/dev/null || { echo "bench/hardening.sh: dpkg-buildflags is missing (apt-get install dpkg-dev)" >&2; exit 1; }
source bench/commit.sh
commit=$(measured_commit)
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-hardening-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQZ_BENCH=ON >/dev/null
cmake --build build-hardening-bench -j"$jobs" --target pty_bench floor >/dev/null
names=(none stack-clash cf-protection both)
extras=("" "-fstack-clash-protection" "-fcf-protection" "-fstack-clash-protection -fcf-protection")
cmake -S . -B build-hardening-unhardened -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DQZ_STATIC_RUNTIME=OFF \
  -DQZ_HARDENING=OFF -DCMAKE_CXX_FLAGS="-g -O2 -fno-pie" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_EXE_LINKER_FLAGS="-no-pie" >/dev/null
cmake --build build-hardening-unhardened -j"$jobs" --target quillzap >/dev/null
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
  echo "- every build but unhardened: build type None, \`dpkg-buildflags\` with hardening=+all (\`$cxxflags\`, \`$ldflags\`), shared libstdc++6"
  echo "- unhardened: build type None, \`-g -O2 -fno-pie\`, \`-DQZ_HARDENING=OFF\`, not PIE (\`-no-pie\`), shared libstdc++6"
  both=build-hardening-both/quillzap
  if [ "$(uname -m)" = x86_64 ]; then
    # Each function by its name: the compiler's clones (" [clone .constprop.0]")
    # and the parameter list (the last parenthesis and what it holds) left off.
    probed=$(objdump -d --no-show-raw-insn -C "$both" | awk '
      function bare(f,   i, depth, c) {
        gsub(/ \[clone [^]]*\]/, "", f)
        sub(/ const$/, "", f)
        if (substr(f, length(f)) != ")") return f
        for (i = length(f); i > 0; i--) {
          c = substr(f, i, 1)
          if (c == ")") depth++
          else if (c == "(" && --depth == 0) return substr(f, 1, i - 1)
        }
        return f
      }
      /^[0-9a-f]+ <.*>:$/ { fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn); fn = bare(fn) }
      /sub +\$0x1000,%rsp/ && !(fn in seen) { seen[fn] = 1; n++; names = names (n > 1 ? ", " : "") "`" fn "`" }
      END { print n + 0 ": " names }')
    echo "- functions of the both build's quillzap that stack-clash protection probes page by page (a frame over 4 KiB: \`sub \$0x1000,%rsp\` in \`objdump -d\`): ${probed%%:*} (${probed#*: })"
  fi
  echo
  echo "| build | added flags | start (instructions) | each key (instructions) | each name at choice 4 (instructions) | text (bytes) |"
  echo "|---|---|---|---|---|---|"
  for i in unhardened "${!names[@]}"; do
    if [ "$i" = unhardened ]; then
      prog=build-hardening-unhardened/quillzap
    else
      prog=build-hardening-${names[$i]}/quillzap
    fi
    python3 bench/instructions.py "$prog" "$floor" > "$tmp"
    start=$(sed -n 's/^| start, [^|]* | \([0-9,]*\) |.*/\1/p' "$tmp")
    key=$(sed -n 's/^| each key typed [^|]* | \([0-9,]*\) |.*/\1/p' "$tmp")
    name=$(sed -n 's/^| each name at choice 4[^|]* | \([0-9,]*\) |.*/\1/p' "$tmp")
    text=$(size -A "$prog" | awk '$1 == ".text" { print $2 }')
    if [ "$i" = unhardened ]; then
      echo "| unhardened | (no hardening) | $start | $key | $name | $text |"
    else
      flags=${extras[$i]:+\`${extras[$i]}\`}
      echo "| ${names[$i]} | ${flags:-(none)} | $start | $key | $name | $text |"
    fi
  done
  echo
  echo "### The builds in one pty run, interleaved run by run"
  echo
  args=("unhardened=build-hardening-unhardened/quillzap")
  for i in "${!names[@]}"; do args+=("${names[$i]}=build-hardening-${names[$i]}/quillzap"); done
  build-hardening-bench/bench/pty_bench "$runs" "${args[@]}" "raw floor=$floor" |
    grep -E '^(Medians|\| measure |\|---|\| start to prompt|\| CPU per key|\| key to echo)' |
    sed -n '1,6p' | sed '1a\\'
} > "$tmp.out"
mv "$tmp.out" "$results"
echo "bench/hardening.sh: wrote $results" >&2
