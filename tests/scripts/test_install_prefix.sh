#!/usr/bin/env bash
# An install to a prefix given only then (cmake --install BUILD --prefix DIR,
# as a user installs to ~/.local) gets man pages that name the qzsetup it
# installed, not the one of the prefix the build was configured for, read by
# everyone whatever the umask.
#   test_install_prefix.sh BUILD-DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ulimit -f 65536  # a few MiB at most are installed
fails=0
prefix=$scratch/home/.local
(umask 077 && cmake --install "$build" --prefix "$prefix" > "$scratch/log")
for page in quillzap qzsetup; do
  file=$prefix/share/man/man1/$page.1.gz
  if [ ! -f "$file" ]; then
    echo "FAIL: $page.1.gz not installed under $prefix" >&2
    fails=$((fails + 1))
    continue
  fi
  named=$(zcat "$file" | grep -o 'ln \\-s [^ ]* QZSETUP.EXE' | sort -u)
  if [ "$named" != "ln \\-s $prefix/bin/qzsetup QZSETUP.EXE" ]; then
    echo "FAIL: $page(1) names [$named], not $prefix/bin/qzsetup" >&2
    fails=$((fails + 1))
  fi
  if [ "$(stat -c %a "$file")" != 644 ]; then
    echo "FAIL: $page.1.gz has mode $(stat -c %a "$file"), not 644, at umask 077" >&2
    fails=$((fails + 1))
  fi
done
[ -x "$prefix/bin/qzsetup" ] || { echo "FAIL: no qzsetup under $prefix/bin" >&2; fails=$((fails + 1)); }
[ "$fails" -eq 0 ] || exit 1
echo "all checks passed"
