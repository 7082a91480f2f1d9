#!/usr/bin/env bash
# install-deps.sh --check looks for what a build needs, not for package names:
# each case gives it a PATH of stand-in commands only (a dpkg-query that knows
# of no package at all, an apt-get that leaves a mark if it is ever run) and
# compares what it says and its status with what is there.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
# Stand-ins: each named command exits 0, except the ones a case overrides.
standins() {  # dir command...
  local dir=$1 c
  shift
  mkdir -p "$dir"
  for c in "$@"; do printf '#!/bin/sh\nexit 0\n' > "$dir/$c"; done
  # No package is installed, as far as dpkg knows; apt-get must never run.
  printf '#!/bin/sh\nexit 1\n' > "$dir/dpkg-query"
  printf '#!/bin/sh\ntouch "%s/apt-get.ran"\nexit 0\n' "$scratch" > "$dir/apt-get"
  chmod 755 "$dir"/*
  # What the script itself runs.
  for c in bash grep id locale tr sed cat rm mktemp dirname; do ln -sf "$(command -v "$c")" "$dir/$c"; done
}
# The pkg-config a case has: knows tinfo (pkgconf's command, or any), or knows no library.
pkg_config_knowing() {  # dir module
  printf '#!/bin/sh\n[ "$1" = --exists ] && [ "$2" = "%s" ]\n' "$2" > "$1/pkg-config"
  chmod 755 "$1/pkg-config"
}
check() {  # name dir wanted-status wanted-words
  local name=$1 dir=$2 want=$3 words=$4 out status
  set +e
  out=$(PATH=$dir bash "$script" --check build 2>&1)
  status=$?
  set -e
  if [ "$status" != "$want" ]; then
    echo "FAIL: $name: status $status, wanted $want; it said: $out" >&2
    fails=$((fails + 1))
  fi
  if [ -n "$words" ] && ! grep -qF -- "$words" <<< "$out"; then
    echo "FAIL: $name: wanted \"$words\" in: $out" >&2
    fails=$((fails + 1))
  fi
  if [ -z "$words" ] && [ -n "$out" ]; then
    echo "FAIL: $name: wanted silence, got: $out" >&2
    fails=$((fails + 1))
  fi
}

# Every tool there, though dpkg knows none of their packages (pkgconf's
# pkg-config, a library unpacked where PKG_CONFIG_PATH points).
standins "$scratch/all" c++ cmake make
pkg_config_knowing "$scratch/all" tinfo
check "every command and library there" "$scratch/all" 0 ""

# One thing missing at a time: the package that brings it is named.
standins "$scratch/no-pkg-config" c++ cmake make
check "no pkg-config command" "$scratch/no-pkg-config" 1 "the command pkg-config (package pkgconf)"
check "no pkg-config command, so no tinfo" "$scratch/no-pkg-config" 1 "the library tinfo (pkg-config --exists tinfo) (package libncurses-dev)"
standins "$scratch/no-tinfo" c++ cmake make
pkg_config_knowing "$scratch/no-tinfo" gtest
check "pkg-config that knows no tinfo" "$scratch/no-tinfo" 1 "(package libncurses-dev)"
standins "$scratch/no-cmake" c++ make
pkg_config_knowing "$scratch/no-cmake" tinfo
check "no cmake" "$scratch/no-cmake" 1 "the command cmake (package cmake)"
standins "$scratch/no-compiler" cmake make
pkg_config_knowing "$scratch/no-compiler" tinfo
check "no compiler" "$scratch/no-compiler" 1 "the command c++ (package g++)"
# Only what is missing is to be installed.
install_line=$(PATH=$scratch/no-compiler bash "$script" --check build 2>&1 | grep 'apt-get install' || true)
if [ "$install_line" != "Install them with apt-get as root: apt-get install g++" ]; then
  echo "FAIL: no compiler: wanted only g++ to install, got: $install_line" >&2
  fails=$((fails + 1))
fi

# --check never installs, as root neither.
if [ -e "$scratch/apt-get.ran" ]; then
  echo "FAIL: --check ran apt-get" >&2
  fails=$((fails + 1))
fi
[ "$fails" -eq 0 ] || exit 1
echo "all checks passed"
