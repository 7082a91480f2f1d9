#!/usr/bin/env bash
# Builds and tests the tree on other Debian architectures, each in a bookworm
# root of its own: amd64 and i386 natively, arm64 and s390x (big-endian) under
# qemu-user where its emulator is registered. In each root, as a plain user:
# dpkg-buildpackage (which runs the unit tests), then the unit and end-to-end
# tests again in the package's build, then as root the package's own
# end-to-end test (debian/tests/e2e) on the installed package, and last a
# command file past 4 GiB, whose bytes are compared with amd64's.
# Slow (many minutes for each emulated architecture), so not in scripts/test.sh.
#   scripts/port-check.sh [ARCH...]     default: amd64 i386 arm64 s390x
# As root. The roots stay in $QZ_PORT_CACHE (default /var/cache/quillzap-port)
# for the next run; the logs and a table of the results go to its logs/.
# QZ_PORT_BIG=0 leaves out the big file. debootstrap takes the mirror apt uses
# for bookworm, from /etc/apt/sources.list(.d); QZ_PORT_MIRROR names another.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
tree=$PWD
[ "$(id -u)" -eq 0 ] || { echo "port-check.sh: run as root (debootstrap and chroot need it)" >&2; exit 1; }
scripts/install-deps.sh port || exit 1
suite=bookworm
cache=${QZ_PORT_CACHE:-/var/cache/quillzap-port}
logs=$cache/logs
big_names=${QZ_PORT_BIG_NAMES:-21000000} # about 207 bytes of command file each: 4.3 GB
mkdir -p "$logs"
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(amd64 i386 arm64 s390x)
# What the roots need beyond the base: the Build-Depends, dpkg-buildpackage,
# and what the end-to-end tests and the package's own test run.
include=build-essential,cmake,pkgconf,libncurses-dev,libgtest-dev,ncurses-term,ncurses-bin,ncurses-base
include+=,debhelper,dpkg-dev,tmux,python3,procps,util-linux,file,locales

# The first source of apt's own that serves the suite's main component: a
# one-line entry (deb [options] URI suite components) or a deb822 stanza.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v s="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++
      if ($(i + 1) == s) for (j = i + 2; j <= NF; j++) if ($j == "main") { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v s="$suite" 'function flush() { if (deb && uri != "" && (" " suites " ") ~ (" " s " ") &&
        (" " comps " ") ~ / main /) { print uri; found = 1; exit } deb = 0; uri = suites = comps = "" }
      /^[ \t]*$/ { flush(); next } /^#/ { next }
      /^Types:/ { deb = (" " $0 " ") ~ / deb / } /^URIs:/ { uri = $2 }
      /^Suites:/ { sub(/^Suites:/, ""); suites = $0 } /^Components:/ { sub(/^Components:/, ""); comps = $0 }
      END { if (!found) flush() }' "$f"
  done
}
mirror=${QZ_PORT_MIRROR:-$(apt_mirror | head -n 1)}
[ -n "$mirror" ] || {
  echo "port-check.sh: apt has no source for $suite main; name one in QZ_PORT_MIRROR" >&2
  exit 1
}

# Runs a command in the root as the plain user that builds there.
as_builder() { chroot "$root" runuser -u builder -- env -i HOME=/home/builder PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

make_root() {
  if [ ! -f "$root/.port-check-ready" ]; then
    echo "== $arch: debootstrap $suite into $root (once; kept for the next run)"
    rm -rf "$root.new"
    debootstrap --variant=minbase --arch="$arch" --include="$include" "$suite" "$root.new" "$mirror" \
      > "$log/debootstrap.log" 2>&1 || { tail -n 5 "$log/debootstrap.log"; return 1; }
    rm -rf "$root" && mv "$root.new" "$root" && touch "$root/.port-check-ready"
  fi
  # The two locales the tests draw in, as install-deps.sh test makes them.
  in_root sh -c 'locale -a | grep -qix en_US.iso88591 || localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
    locale -a | grep -qix ru_RU.koi8r || localedef -i ru_RU -f KOI8-R ru_RU.KOI8-R
    id builder >/dev/null 2>&1 || useradd -m -s /bin/bash builder' > "$log/setup.log" 2>&1
}
mount_root() {
  mountpoint -q "$root/proc" || mount -t proc proc "$root/proc" || return 1
  mountpoint -q "$root/dev" || mount --rbind /dev "$root/dev" || return 1
  mount --make-rslave "$root/dev"
}
unmount_root() {
  [ -n "${root:-}" ] || return 0
  umount -R "$root/dev" 2> /dev/null || umount -l "$root/dev" 2> /dev/null
  umount "$root/proc" 2> /dev/null || umount -l "$root/proc" 2> /dev/null
}
trap unmount_root EXIT

# The tree as git has it (tracked files, with their changes), fresh each run.
copy_tree() {
  local dest=$root/home/builder/quillzap
  rm -rf "$dest" "$root"/home/builder/quillzap_* "$root/home/builder/big"
  mkdir -p "$dest"
  if git -C "$tree" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$tree" ls-files -z | tar -C "$tree" --null -T - -cf - | tar -C "$dest" -xf -
  else
    tar -C "$tree" --exclude='./build*' -cf - . | tar -C "$dest" -xf -
  fi
  in_root chown -R builder: /home/builder/quillzap
}

# Runs a step, logged; records its result and time for the table.
step() {
  local name=$1 start end status
  shift
  start=$(date +%s)
  "$@" > "$log/$name.log" 2>&1
  status=$?
  end=$(date +%s)
  if [ $status -eq 0 ]; then result[$name]="passed"; else result[$name]="FAILED (log: $log/$name.log)"; fi
  seconds[$name]=$((end - start))
  echo "   $name: ${result[$name]} in ${seconds[$name]} s"
  return $status
}

build_package() {
  as_builder sh -c "cd ~/quillzap && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b" || return 1
  if grep -n 'warning:' "$log/package.log"; then echo "warnings in the build (above)"; return 1; fi
}
obj_dir() { as_builder sh -c 'cd ~/quillzap && ls -d obj-*' | head -n 1; }
# ctest in the package's build; its log of each test's output kept for skips().
ctest_in_build() {
  local name=$1 obj status
  shift
  obj=$(obj_dir)
  as_builder sh -c "cd ~/quillzap/$obj && ctest $* -j$(nproc) --output-on-failure"
  status=$?
  cp "$root/home/builder/quillzap/$obj/Testing/Temporary/LastTest.log" "$log/$name.outputs"
  return $status
}
unit_tests() { ctest_in_build unit -LE e2e; }
e2e_tests() { ctest_in_build e2e -L e2e; }
# The package's own test as autopkgtest runs it (needs-root): on the installed package.
package_test() {
  in_root sh -c 'dpkg -i /home/builder/quillzap_*.deb' || return 1
  rm -rf "$root/home/builder/artifacts" && mkdir "$root/home/builder/artifacts"
  in_root sh -c 'cd /home/builder/quillzap && AUTOPKGTEST_ARTIFACTS=/home/builder/artifacts sh debian/tests/e2e'
  local status=$?
  in_root dpkg -r quillzap > /dev/null
  rm -rf "$log/package_test" && cp -r "$root/home/builder/artifacts" "$log/package_test"
  return $status
}
# A command file past 4 GiB: one run with its keys from a pipe, many names to
# download. Its bytes past the date and time (lines 2 and 3) are amd64's.
big_file() {
  local dir=/home/builder/big
  as_builder sh -c "mkdir -p $dir && cd $dir &&
    printf '\"76543,210\"\r\nsecret\r\n555-1234\r\nCD \\\\\r\nC:\\\\TELVANE\r\n' > QUILLZAP.CFG" || return 1
  { printf 'C:\\DL\n1BIG\n2IBMNET\n37\n4'
    awk -v n="$big_names" 'BEGIN { for (i = 0; i < n; i++) printf "N%07d.ZIP\n", i }'
    printf '\n5'; } | as_builder sh -c "cd $dir && ~/quillzap/$(obj_dir)/quillzap > screen.txt" || return 1
  local file=$root$dir/BIG.CMD size sum
  size=$(stat -c %s "$file")
  sum=$(tail -n +4 "$file" | sha256sum | cut -d' ' -f1)
  rm -f "$file"
  echo "$size $sum" | tee "$log/big.sum"
  [ "$size" -gt $((4 << 30)) ] || { echo "not past 4 GiB: $size bytes"; return 1; }
  local reference=$logs/amd64/big.sum
  if [ "$arch" != amd64 ] && [ -f "$reference" ]; then
    cmp -s "$reference" "$log/big.sum" || { echo "amd64 has: $(cat "$reference")"; return 1; }
    echo "the same bytes as amd64's"
  elif [ "$arch" != amd64 ]; then
    echo "no amd64 run to compare with yet"
  fi
}

# Each test the steps skipped, whole or in part, with the reason its output
# gives: a GoogleTest skip's message, an end-to-end test's lines that begin
# "skipped".
skips() {
  python3 - "$log" << 'PY'
import os, re, sys
log = sys.argv[1]
for step in ("unit", "e2e"):
    try:
        ran = open(os.path.join(log, step + ".log"), errors="replace").read()
        outputs = open(os.path.join(log, step + ".outputs"), errors="replace").read()
    except OSError:
        continue
    whole = set(re.findall(r"Test +#\d+: (.+?) \.+\*+Skipped", ran))
    for name, body in re.findall(r"\d+/\d+ Testing: (.+?)\n(.*?)\n<end of output>", outputs, re.S):
        lines = body.splitlines()
        reasons = [lines[i + 1] for i, l in enumerate(lines[:-1]) if l.endswith(": Skipped")]
        reasons += [l for l in lines if l.startswith("skipped")]
        if name in whole:
            print(f"- {name}: {'; '.join(r.strip() for r in reasons) or '(no reason given)'}")
        else:
            for r in reasons:
                print(f"- {name}, in part: {r.strip()}")
# The package's own test: each script's log, kept from its artifacts.
tests = os.path.join(log, "package_test")
for name in sorted(os.listdir(tests)) if os.path.isdir(tests) else []:
    lines = open(os.path.join(tests, name), errors="replace").read().splitlines()
    reasons = [l.strip() for l in lines if l.startswith("skipped")]
    if reasons:
        print(f"- debian/tests/e2e {name[:-4]}: {'; '.join(reasons)}")
PY
}

runnable() {
  [ "$arch" = "$(dpkg --print-architecture)" ] && return 0
  [ "$arch" = i386 ] && [ "$(dpkg --print-architecture)" = amd64 ] && return 0
  local emulator
  case $arch in
    arm64) emulator=aarch64 ;;
    s390x) emulator=s390x ;;
    armhf | armel) emulator=arm ;;
    ppc64el) emulator=ppc64le ;;
    mips64el) emulator=mips64el ;;
    *) emulator=$arch ;;
  esac
  local entry=/proc/sys/fs/binfmt_misc/qemu-$emulator
  # Registered as the package's install does, where no service did it here.
  if [ ! -e "$entry" ] && command -v update-binfmts > /dev/null; then
    mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2> /dev/null
    update-binfmts --enable "qemu-$emulator" > /dev/null 2>&1
  fi
  grep -qx enabled "$entry" 2> /dev/null
}

table=$logs/table-$(date -u +%Y%m%dT%H%M%SZ)-$(IFS=-; echo "${archs[*]}").md
{
  echo "| architecture | dpkg-buildpackage (non-root) | unit tests | e2e tests | autopkgtest | 4 GiB command file |"
  echo "|---|---|---|---|---|---|"
} > "$table"
skipped_all=""
status=0
for arch in "${archs[@]}"; do
  root=$cache/$suite-$arch
  log=$logs/$arch
  mkdir -p "$log"
  declare -A result=() seconds=()
  if ! runnable; then
    echo "== $arch: skipped, no qemu-user emulator registered for it (binfmt_misc)"
    echo "| $arch | not run: no emulator | | | | |" >> "$table"
    continue
  fi
  echo "== $arch (logs: $log)"
  if ! make_root || ! mount_root; then
    echo "| $arch | no root: see $log | | | | |" >> "$table"
    status=1
    unmount_root
    continue
  fi
  copy_tree
  if step package build_package; then
    step unit unit_tests
    step e2e e2e_tests
    step package_test package_test
    if [ "${QZ_PORT_BIG:-1}" != 0 ]; then step big big_file; else result[big]="not run"; fi
  fi
  cell() { [ -n "${result[$1]:-}" ] && echo "${result[$1]}, ${seconds[$1]:-0} s" || echo "not run"; }
  echo "| $arch | $(cell package) | $(cell unit) | $(cell e2e) | $(cell package_test) | $(cell big) |" >> "$table"
  for s in package unit e2e package_test big; do
    case ${result[$s]:-} in FAILED*) status=1 ;; esac
  done
  skipped_all+=$'\n'"Skipped on $arch:"$'\n'"$(skips)"
  unmount_root
done
echo "$skipped_all" >> "$table"
echo
cat "$table"
echo "(also in $table)"
exit $status
