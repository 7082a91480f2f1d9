#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/, as a Debian
# build machine does: the tree copied into the build directory, then
# dpkg-buildpackage -us -uc there (debhelper's cmake build, every hardening
# flag, the unit tests unless DEB_BUILD_OPTIONS has nocheck), then lintian
# --pedantic -I on the .changes. Fails, saying why, on a missing tool or
# Build-Depends, a failed build, or any lintian error or warning.
#   scripts/package.sh [build-dir]     (default build-deb, inside the tree)
# The time stamps come from debian/changelog and every directory in the
# package is 0755 whatever the umask, so two builds of one tree, in two
# directories and at two times, give the same bytes.
# DEBFULLNAME and DEBEMAIL, when both are set (or DEBEMAIL alone as
# "Name <address>"), name whoever builds and hands out the package as its
# Maintainer instead of the project (as for dch).
#   scripts/package.sh --maintainer    only prints that Maintainer field
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
say() { echo "package.sh: $*" >&2; }
die() { say "$*"; exit 1; }

# DEBEMAIL may hold the name too, "Your Name <you@example.org>": as dch
# takes it, the name is DEBFULLNAME's when that is set, else the one there.
if [[ ${DEBEMAIL:-} =~ ^(.*[^[:space:]])[[:space:]]*\<([^\<\>]*)\>$ ]]; then
  DEBFULLNAME=${DEBFULLNAME:-${BASH_REMATCH[1]}}
  DEBEMAIL=${BASH_REMATCH[2]}
fi
if [ -n "${DEBFULLNAME:-}${DEBEMAIL:-}" ]; then
  [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ] ||
    die "set both DEBFULLNAME and DEBEMAIL to name the maintainer, or neither to keep the project's"
  # Refused here, before the build, as lintian would refuse it after.
  [[ $DEBEMAIL =~ ^[^@[:space:]\<\>]+@[^@[:space:]\<\>]+$ ]] ||
    die "DEBEMAIL=$DEBEMAIL is not a mail address: it needs the form name@host.domain, such as you@example.org"
  # lintian's own test of the host (bogus-mail-host): a known top-level
  # domain, or one reserved for examples.
  if perl -MData::Validate::Domain -e 1 2>/dev/null &&
    ! perl -MData::Validate::Domain=is_domain -e 'exit(is_domain($ARGV[0], {domain_disable_tld_validation => 1}) ? 0 : 1)' "${DEBEMAIL#*@}"; then
    die "DEBEMAIL=$DEBEMAIL: lintian refuses the host ${DEBEMAIL#*@} (bogus-mail-host: no such top-level domain); give a real address, or one at example.org, the domain kept for examples"
  fi
  [[ $DEBFULLNAME =~ [\<\>,] ]] && die "DEBFULLNAME must not hold <, > or a comma: it is the name in front of the address"
fi

maintainer_field() {
  if [ -n "${DEBEMAIL:-}" ]; then printf '%s <%s>\n' "$DEBFULLNAME" "$DEBEMAIL"
  else sed -n 's/^Maintainer: //p' debian/control; fi
}
# --maintainer names who the package would be handed out by, and builds nothing.
if [ "${1:-}" = --maintainer ]; then
  maintainer_field
  exit 0
fi

for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian; do
  command -v "${tool%%:*}" >/dev/null ||
    die "${tool%%:*} is missing: install ${tool#*:} (as root: apt-get install ${tool#*:}, or scripts/install-deps.sh package)"
done
[ -f debian/changelog ] || die "no debian/changelog in $top: run the script from a quillzap tree"

build=${1:-build-deb}
mkdir -p "$build" || die "cannot make the build directory $build"
build=$(cd "$build" && pwd)
version=$(dpkg-parsechangelog -S Version)
src="$build/quillzap-$version"

# The tree as it is (built files, the work directory and any build directory
# left out), read by everyone, as a source package is unpacked.
umask 022
rm -rf "$src" "$build"/quillzap_"$version"* "$build"/quillzap-dbgsym_"$version"*
mkdir -p "$src"
excludes=(--exclude=./.git --exclude='./build*' --exclude=./work --exclude=./Testing --exclude=./bench/results)
case "$build/" in "$top"/*) rel=${build#"$top"/}; excludes+=("--exclude=./${rel%%/*}") ;; esac
tar -C "$top" -c "${excludes[@]}" . | tar -C "$src" -x --no-same-permissions ||
  die "cannot copy the tree into $src"
if [ -n "${DEBEMAIL:-}" ]; then
  # As sed's replacement text: \, & and the delimiter | stand for themselves.
  maintainer=$(printf '%s <%s>' "$DEBFULLNAME" "$DEBEMAIL" | sed 's/[\\&|]/\\&/g')
  sed -i "s|^Maintainer: .*|Maintainer: $maintainer|" "$src/debian/control"
  sed -i "0,/^ -- /s|^ -- [^<]*<[^>]*>| -- $maintainer|" "$src/debian/changelog"
fi

cd "$src"
if ! missing=$(dpkg-checkbuilddeps 2>&1); then
  die "the Build-Depends are not all installed: ${missing#*: } (as root: scripts/install-deps.sh package, or apt-get build-dep $top)"
fi
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$jobs}
log="$build/build.log"
echo "Building the packages in $build (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS; the log is $log) ..." >&2
if ! dpkg-buildpackage -us -uc > "$log" 2>&1; then
  tail -n 40 "$log" >&2
  die "dpkg-buildpackage failed (the lines above are the end of $log)"
fi
cd "$build"

changes=$(ls quillzap_"$version"_*.changes)
deb=$(ls quillzap_"$version"_*.deb)
echo "$build/$deb"
sha256sum "$deb"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"
root=()
[ "$(id -u)" -ne 0 ] || root=(--allow-root)
# Exit status 2 is lintian's own failure, not a tag.
set +e
out=$(lintian "${root[@]}" --pedantic -I --tag-display-limit 0 --fail-on none "$changes" 2>&1)
rc=$?
set -e
[ $rc -eq 0 ] || { echo "$out" >&2; die "lintian could not check $changes (status $rc)"; }
echo "lintian --pedantic -I:"
echo "${out:-  no tags}"
if grep -q '^[EW]:' <<< "$out"; then
  die "lintian found $(grep -c '^E:' <<< "$out") error(s) and $(grep -c '^W:' <<< "$out") warning(s) (the E: and W: lines above): the package is not ready to hand out"
fi
