#!/usr/bin/env bash
# mandoc -Tlint and groff -ww must have nothing to say about the man pages,
# and man must set each in 80 columns (MANWIDTH=80) with no line wider.
set -uo pipefail
bad=0
for page in "$@"; do
  out=$( { mandoc -Tlint "$page"; groff -man -ww -z "$page"; } 2>&1)
  wide=$(MANWIDTH=80 LC_ALL=C man -l "$page" 2>&1 | awk 'length > 80 { printf "line %d is %d columns at MANWIDTH=80: %s\n", NR, length, $0 }')
  if [ -n "$out$wide" ]; then
    echo "$page:"; printf '%s\n' "$out" "$wide" | grep -v '^$'; bad=1
  else
    echo "$page: mandoc and groff are silent, and man sets it in 80 columns"
  fi
done
exit $bad
