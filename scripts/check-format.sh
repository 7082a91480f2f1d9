#!/usr/bin/env bash
# Fails, showing the differences, when a C++ source is not as clang-format
# leaves it. Checks the files git tracks, or every source under src, tests and
# bench when the tree is no clone.
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is missing" >&2; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cc' '*.h')
else
  files=$(find src tests bench -name '*.cc' -o -name '*.h' | sort)
fi
[ -n "$files" ] || { echo "check-format.sh: no sources found" >&2; exit 1; }
bad=0
count=0
while IFS= read -r f; do
  count=$((count + 1))
  if ! clang-format --style=file "$f" | diff -u "$f" - >/dev/null; then
    echo "not formatted: $f (clang-format -i $f)"
    clang-format --style=file "$f" | diff -u "$f" - | head -n 20
    bad=1
  fi
done <<< "$files"
[ $bad -eq 0 ] && echo "all $count sources are formatted"
# No line of a text file over 512 characters, which lintian tags in a source
# package (very-long-line-length-in-source-file).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  texts=$(git ls-files)
else
  texts=$(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sort)
fi
long=$(while IFS= read -r f; do
  [ -f "$f" ] && ! grep -qI . "$f" 2>/dev/null && continue  # binary (or empty)
  LC_ALL=C.UTF-8 awk -v f="$f" 'length > 512 { print f ":" FNR ": " length " characters" }' "$f"
done <<< "$texts")
if [ -n "$long" ]; then
  echo "lines over 512 characters (lintian: very-long-line-length-in-source-file):"
  echo "$long"
  bad=1
fi
exit $bad
