#!/usr/bin/env bash
# mandoc -Tlint and groff -ww must have nothing to say about the man pages.
set -uo pipefail
bad=0
for page in "$@"; do
  out=$( { mandoc -Tlint "$page"; groff -man -ww -z "$page"; } 2>&1)
  if [ -n "$out" ]; then
    echo "$page:"; echo "$out"; bad=1
  else
    echo "$page: mandoc and groff are silent"
  fi
done
exit $bad
