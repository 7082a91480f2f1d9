#!/usr/bin/env bash
# Builds the Debian package from a configured build directory, lists its
# contents and runs lintian on it; fails when lintian reports an error.
set -uo pipefail
build=${1:-build-release}
cmake --build "$build" -j"$(nproc)" >/dev/null || exit 1
(cd "$build" && cpack -G DEB >/dev/null) || { echo "cpack failed" >&2; exit 1; }
deb=$(ls -t "$build"/quillzap_*.deb | head -n 1)
echo "$deb"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"
out=$(lintian --allow-root --tag-display-limit 0 -I "$deb" 2>&1)
echo "lintian: ${out:-no tags}"
! grep -q '^E:' <<< "$out"
