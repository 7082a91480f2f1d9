#!/usr/bin/env bash
# The Debian package's size as built (Debian's shared libstdc++6) and with the
# C++ runtime linked in (QZ_STATIC_RUNTIME=ON, the source build's default):
# the .deb's bytes and its Installed-Size. Writes bench/package-size.md (or
# $RESULTS), headed by the commit it measured.
#   bench/package_size.sh
set -euo pipefail
cd "$(dirname "$0")/.."
results=${RESULTS:-bench/package-size.md}
source bench/commit.sh
commit=$(measured_commit)
export DEB_BUILD_OPTIONS="nocheck parallel=4"
scripts/package.sh build-size-shared > /dev/null
# The same source package, its rules told to link the runtime in.
rm -rf build-size-static
mkdir -p build-size-static
cp -a build-size-shared/quillzap-1.0 build-size-static/
sed -i 's/-DQZ_STATIC_RUNTIME=OFF/-DQZ_STATIC_RUNTIME=ON/' build-size-static/quillzap-1.0/debian/rules
(cd build-size-static/quillzap-1.0 && dpkg-buildpackage -us -uc -b > ../build.log 2>&1) ||
  { tail -n 30 build-size-static/build.log >&2; echo "bench/package_size.sh: the build failed" >&2; exit 1; }
row() {  # title, .deb
  local bytes installed
  bytes=$(stat -c %s "$2")
  installed=$(dpkg-deb --field "$2" Installed-Size)
  echo "| $1 | $bytes ($(( (bytes + 1023) / 1024 )) KiB) | $installed KiB | $(dpkg-deb --field "$2" Depends) |"
}
{
  echo "# The Debian package's size"
  echo
  echo "Written by \`bench/package_size.sh\`; the README quotes this file."
  echo
  echo "- commit: $commit"
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- compiler: $(c++ --version | head -n 1)"
  echo
  echo "| C++ runtime | .deb (bytes) | installed | Depends |"
  echo "|---|---|---|---|"
  row "shared libstdc++6 (the package as built)" build-size-shared/quillzap_*.deb
  row "linked in (QZ_STATIC_RUNTIME=ON)" build-size-static/quillzap_*.deb
} > "$results"
echo "bench/package_size.sh: wrote $results" >&2
