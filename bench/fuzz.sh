#!/usr/bin/env bash
# One run of each fuzz target (clang, ASan + UBSan, a fresh corpus) for
# FUZZ_SECONDS (default 120), four at a time, and the table of what each did,
# headed by the commit, into bench/fuzz.md (or $FUZZ_RESULTS).
#   FUZZ_SECONDS=600 bench/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}
results=${FUZZ_RESULTS:-bench/fuzz.md}
source bench/commit.sh
commit=$(measured_commit)
targets=(key_editor whole_run item_reader dos_name)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON -DQZ_FUZZ=ON >/dev/null
cmake --build build-fuzz -j4 --target "${targets[@]/#/fuzz_}" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$PWD
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus"
  (
    cd "$work/$t"
    status=0
    "$here/build-fuzz/tests/fuzz_$t" -max_total_time="$seconds" -seed=1 -print_final_stats=1 corpus >log 2>&1 ||
      status=$?
    echo "$status" >status
  ) &
done
wait
grouped() { echo "${1:-0}" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
{
  echo "# Fuzzing"
  echo
  echo "Written by \`bench/fuzz.sh\` (FUZZ_SECONDS=$seconds); the README quotes this file."
  echo
  echo "- commit: $commit"
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- compiler: $(clang --version | head -n 1)"
  echo
  echo "One run of each target for $seconds s, ASan + UBSan, a fresh corpus, -seed=1, four at a time:"
  echo
  echo "| target | executions | execs/s | coverage (edges) | corpus | crashes |"
  echo "|---|---|---|---|---|---|"
  for t in "${targets[@]}"; do
    log="$work/$t/log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    # Without the final statistics (the target's output was gone by then), the
    # last progress line, a lower bound.
    least=""
    if [ -z "$runs" ]; then
      runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
      least="at least "
    fi
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    corpus=$(find "$work/$t/corpus" -type f | wc -l)
    crashes=$(find "$work/$t" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' | wc -l)
    [ "$(cat "$work/$t/status")" = 0 ] || [ "$crashes" -gt 0 ] || crashes="exit $(cat "$work/$t/status")"
    rate=${rate:+$(grouped "$rate")}
    printf '| `fuzz_%s` | %s%s | %s | %s | %s | %s |\n' "$t" "$least" "$(grouped "$runs")" "${rate:-n/a}" \
      "$(grouped "$cov")" "$(grouped "$corpus")" "$crashes"
  done
  for t in "${targets[@]}"; do
    if ! grep -q '^stat::number_of_executed_units' "$work/$t/log"; then
      echo
      echo "\`fuzz_$t\` printed no final statistics ($(grep -m 1 -o 'LLVM ERROR: .*' "$work/$t/log" || echo "no reason given")):"
      echo "its executions are those of its last progress line, and its rate is not known."
    fi
  done
} >"$results"
echo "bench/fuzz.sh: results in $results"
