#!/usr/bin/env bash
# Installs the Debian packages a task needs, when run as root and something is
# missing; anyone else is told what to install.
#   install-deps.sh build   what building and running the programs need
#   install-deps.sh test    that, plus the test and packaging toolchain
#   install-deps.sh package what scripts/package.sh needs: the Debian tools
#                           and the source package's Build-Depends
#   install-deps.sh screenshot | emulators | bench
#                           what scripts/screenshot.sh, scripts/emulators.sh
#                           and bench/run.sh bring for themselves
set -euo pipefail
build=(g++ cmake make pkg-config libncurses-dev)
test=(googletest libgtest-dev build-essential debhelper tmux clang libclang-rt-14-dev clang-format procps
      mandoc groff lintian dpkg-dev file ncurses-term ncurses-bin locales python3)
package=(build-essential dpkg-dev debhelper lintian cmake pkgconf libncurses-dev libgtest-dev ncurses-term)
options=()
case "${1:-test}" in
  build) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${test[@]}") ;;
  package) packages=("${package[@]}") ;;
  screenshot) packages=(xvfb xterm imagemagick xdotool x11-utils fonts-dejavu-core) ;;
  # kitty's recommendations are a desktop's worth.
  emulators) packages=(xvfb xdotool x11-utils xterm stterm kitty kitty-terminfo libgl1-mesa-dri
    rxvt-unicode mlterm)
    options=(--no-install-recommends) ;;
  bench) packages=(dialog whiptail valgrind python3 python3-pyte strace) ;;
  *) echo "usage: $0 build|test|package|screenshot|emulators|bench" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The tests draw in a Latin-1 and a KOI8-R locale too (as localedef names them
# in locale -a: input locale, charmap, name).
locales=("en_US ISO-8859-1 en_US.iso88591" "ru_RU KOI8-R ru_RU.koi8r")
missing_locales() {
  [ "${1:-test}" = test ] || return 0
  local l lang charset name
  for l in "${locales[@]}"; do
    read -r lang charset name <<<"$l"
    locale -a 2>/dev/null | grep -qix "$name" || echo "$lang.$charset"
  done
}
need_locales() { [ -n "$(missing_locales "${1:-test}")" ]; }
if [ ${#missing[@]} -eq 0 ] && ! need_locales "${1:-test}"; then exit 0; fi
if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing packages: ${missing[*]} (install them with apt-get as root)" >&2
    exit 1
  fi
  echo "No locale $(missing_locales "${1:-test}" | tr '\n' ' ')(localedef -i LANG -f CHARSET LANG.CHARSET as root); its tests are skipped" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]} ..." >&2
  # The package lists on hand first; refreshed only when they do not serve.
  apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null; } ||
    { echo "install-deps.sh: could not install ${missing[*]}" >&2; exit 1; }
fi
for name in $(missing_locales "${1:-test}"); do
  localedef -i "${name%%.*}" -f "${name#*.}" "$name"
done
