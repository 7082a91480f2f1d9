#!/usr/bin/env bash
# Builds the Debian package the way a Debian build would: configured afresh in
# its own directory with the flags dpkg-buildflags gives (hardening: stack
# protector, FORTIFY, PIE, RELRO and BIND_NOW), installed under /usr, stripped,
# and time-stamped from the last commit so two builds of one commit give the
# same bytes. Lists the package, runs lintian on it and fails on an error.
#   scripts/package.sh [build-dir]     (default build-deb, inside the tree)
# The Maintainer field names whoever builds and hands out the package: set
# DEBFULLNAME and DEBEMAIL, as for dch. The test command sets a test build's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
command -v dpkg-buildflags >/dev/null || { echo "package.sh: dpkg-buildflags is missing (apt-get install dpkg-dev)" >&2; exit 1; }
command -v lintian >/dev/null || { echo "package.sh: lintian is missing (apt-get install lintian)" >&2; exit 1; }

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$SOURCE_DATE_EPOCH" ]; then
    :
  else
    # Not a clone: the release date the man pages carry stands for the time.
    release=$(sed -n 's/^set(QZ_RELEASE_DATE "\(.*\)")$/\1/p' CMakeLists.txt)
    SOURCE_DATE_EPOCH=$(date -u -d "$release" +%s)
    echo "package.sh: no git history here; the time stamps are the release date, $release" >&2
  fi
fi
export SOURCE_DATE_EPOCH

export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
if [ -z "${DEBFULLNAME:-}" ] || [ -z "${DEBEMAIL:-}" ]; then
  echo "package.sh: say who maintains the package: DEBFULLNAME=\"Your Name\" DEBEMAIL=you@your.domain $0" >&2
  exit 1
fi
maintainer="$DEBFULLNAME <$DEBEMAIL>"

# Build type None: the flags are dpkg-buildflags' alone, as in a Debian build.
# The C++ runtime is Debian's shared libstdc++6, so its security fixes reach
# the programs without a rebuild (the README weighs the cost).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr -DQZ_STATIC_RUNTIME=OFF \
  -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DQZ_PACKAGE_MAINTAINER="$maintainer" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null || { cmake --build "$build" 2>&1 | tail -n 30; exit 1; }
rm -f "$build"/quillzap_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || { echo "package.sh: cpack failed" >&2; exit 1; }
deb=$(ls "$build"/quillzap_*.deb)
echo "$deb"
sha256sum "$deb"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"
out=$(lintian --allow-root --tag-display-limit 0 -I "$deb" 2>&1) || true
echo "lintian: ${out:-no tags}"
! grep -q '^E:' <<< "$out"
