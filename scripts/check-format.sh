#!/usr/bin/env bash
# Fails, showing the differences, when a C++ source is not as clang-format
# leaves it.
set -uo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r f; do
  if ! clang-format --style=file "$f" | diff -u "$f" - >/dev/null; then
    echo "not formatted: $f (clang-format -i $f)"
    clang-format --style=file "$f" | diff -u "$f" - | head -n 20
    bad=1
  fi
done < <(git ls-files '*.cc' '*.h' '*.inc' 2>/dev/null | grep -v '\.inc$')
[ $bad -eq 0 ] && echo "every source is formatted"
exit $bad
