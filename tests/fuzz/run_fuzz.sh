#!/usr/bin/env bash
# Runs one fuzz target for the test suite. It passes only when the target ends
# with status 0 and its log ends with libFuzzer's closing "Done N runs" line: a
# target that closed its own standard error would leave a crash report with
# nowhere to go, and libFuzzer then ends with status 0 all the same.
set -uo pipefail
target=${1:?usage: run_fuzz.sh path/to/fuzz_target [libFuzzer options]}
shift
log=$(mktemp /tmp/qz-fuzz-XXXXXX)
trap 'rm -f "$log"' EXIT
"$target" "$@" > "$log" 2>&1
status=$?
tail -n 20 "$log"
if [ "$status" -ne 0 ]; then
  echo "run_fuzz.sh: $(basename "$target") ended with status $status" >&2
  exit 1
fi
if ! tail -n 5 "$log" | grep -Eq '^Done [0-9]+ runs in'; then
  echo "run_fuzz.sh: $(basename "$target") lost its output: no closing \"Done N runs\" line" >&2
  exit 1
fi
