#!/usr/bin/env bash
# Installs the Debian packages a task needs, when run as root and something is
# missing; anyone else is told what to install.
#   install-deps.sh build   what building and running the programs need
#   install-deps.sh install that, and man to read the installed man pages
#   install-deps.sh test    all that, plus the test and packaging toolchain
#   install-deps.sh package what scripts/package.sh needs: the Debian tools
#                           and the source package's Build-Depends
#   install-deps.sh autopkgtest
#                           autopkgtest, to run the package's own test
#   install-deps.sh port    what scripts/port-check.sh needs: debootstrap, and
#                           qemu-user's emulators for the other architectures
#   install-deps.sh screenshot | emulators | bench
#                           what scripts/screenshot.sh, scripts/emulators.sh
#                           and bench/run.sh bring for themselves
#   install-deps.sh --check TASK
#                           only says what is missing (status 1), as root too
# What is looked for is the thing itself (a command, a library as pkg-config
# finds it, a terminal description), not a package's name: a tool another
# package provides (pkgconf's pkg-config), or a library unpacked where
# PKG_CONFIG_PATH names it, serves as well as the package named here.
set -euo pipefail
check_only=no
if [ "${1:-}" = --check ]; then
  check_only=yes
  shift
fi
task=${1:-test}

# Each need: the package that brings it, then how to tell it is here:
#   cmd:NAME   a command on PATH          pc:MODULE  a library pkg-config knows
#   term:NAME  a terminal description     file:PATH  a file
#   py:MODULE  a module of python3         dpkg:NAME  the package itself
#   asan:      clang links with the sanitizer and fuzzer runtimes
# dpkg:NAME only where the package is what is checked (dpkg-buildpackage
# wants build-essential by name) or it holds nothing to look for by name.
build=("g++ cmd:${CXX:-c++}" "cmake cmd:cmake" "make cmd:make" "pkgconf cmd:pkg-config"
  "libncurses-dev pc:tinfo")
test=("libgtest-dev pc:gtest" "build-essential dpkg:build-essential" "debhelper cmd:dh"
  "tmux cmd:tmux" "clang cmd:clang++" "libclang-rt-14-dev asan:" "clang-format cmd:clang-format"
  "procps cmd:pgrep" "mandoc cmd:mandoc" "groff cmd:groff" "lintian cmd:lintian"
  "dpkg-dev cmd:dpkg-buildpackage" "file cmd:file" "ncurses-term term:st-256color"
  "ncurses-bin cmd:tic" "locales file:/usr/share/i18n/charmaps/KOI8-R.gz" "python3 cmd:python3")
package=("build-essential dpkg:build-essential" "dpkg-dev cmd:dpkg-buildpackage"
  "debhelper cmd:dh" "lintian cmd:lintian")
options=()
case "$task" in
  build) needs=("${build[@]}") ;;
  install) needs=("${build[@]}" "man-db cmd:man") ;;
  test) needs=("${build[@]}" "man-db cmd:man" "${test[@]}") ;;
  package) needs=("${package[@]}") ;;
  autopkgtest) needs=("autopkgtest cmd:autopkgtest") ;;
  port) needs=("debootstrap cmd:debootstrap" "qemu-user-static cmd:qemu-aarch64-static"
    "binfmt-support cmd:update-binfmts") ;;
  screenshot) needs=("xvfb cmd:Xvfb" "xterm cmd:xterm" "imagemagick cmd:convert" "xdotool cmd:xdotool"
    "x11-utils cmd:xwininfo" "fonts-dejavu-core file:/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf") ;;
  # kitty's recommendations are a desktop's worth.
  emulators) needs=("xvfb cmd:Xvfb" "xdotool cmd:xdotool" "x11-utils cmd:xwininfo" "xterm cmd:xterm"
    "stterm cmd:st" "kitty cmd:kitty" "kitty-terminfo term:xterm-kitty"
    "libgl1-mesa-dri dpkg:libgl1-mesa-dri" "rxvt-unicode cmd:urxvt" "mlterm cmd:mlterm"
    "eterm cmd:Eterm" "zutty cmd:zutty" "xfonts-base dpkg:xfonts-base" "sakura cmd:sakura")
    options=(--no-install-recommends) ;;
  bench) needs=("dialog cmd:dialog" "whiptail cmd:whiptail" "valgrind cmd:valgrind" "python3 cmd:python3"
    "python3-pyte py:pyte" "strace cmd:strace") ;;
  *) echo "usage: $0 [--check] build|install|test|package|autopkgtest|port|screenshot|emulators|bench" >&2; exit 2 ;;
esac

# Links a fuzz target with both sanitizers: each runtime is a library of its own.
sanitizers_link() {
  local dir status
  command -v clang++ > /dev/null || return 1
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$dir/t.cc"
  clang++ -fsanitize=address,undefined,fuzzer -o "$dir/t" "$dir/t.cc" > /dev/null 2>&1
  status=$?
  rm -rf "$dir"
  return $status
}
have() {  # check
  local what=${1#*:}
  case $1 in
    cmd:*) command -v "$what" > /dev/null ;;
    pc:*) command -v pkg-config > /dev/null && pkg-config --exists "$what" ;;
    term:*) infocmp "$what" > /dev/null 2>&1 ;;
    file:*) [ -e "$what" ] ;;
    py:*) /usr/bin/python3 -c "import $what" 2> /dev/null ;;  # Debian's python3, as bench/ runs it
    dpkg:*) dpkg-query -W -f='${Status}' "$what" 2> /dev/null | grep -q "install ok installed" ;;
    asan:) sanitizers_link ;;
  esac
}
describe() {  # check
  local what=${1#*:}
  case $1 in
    cmd:*) echo "the command $what" ;;
    pc:*) echo "the library $what (pkg-config --exists $what)" ;;
    term:*) echo "the terminal description $what" ;;
    file:*) echo "$what" ;;
    py:*) echo "the Python module $what" ;;
    dpkg:*) echo "the package $what" ;;
    asan:) echo "clang's sanitizer and fuzzer runtimes" ;;
  esac
}
missing=()
lacking=()
for need in "${needs[@]}"; do
  read -r pkg check <<< "$need"
  if ! have "$check"; then
    missing+=("$pkg")
    lacking+=("$(describe "$check") (package $pkg)")
  fi
done
# The source package's Build-Depends, as dpkg-buildpackage checks them: by
# package, since that is how dpkg tells (the first of alternatives; versions
# and build profiles left off).
if [ "$task" = package ] && command -v dpkg-checkbuilddeps > /dev/null; then
  cd "$(dirname "$0")/.."
  if unmet=$(dpkg-checkbuilddeps 2>&1); then :; else
    for pkg in $(sed -n 's/.*Unmet build dependencies: //p' <<< "$unmet" |
      sed -e 's/([^)]*)//g' -e 's/<[^>]*>//g' -e 's/|[^ ]*//g' -e 's/ |//g'); do
      missing+=("$pkg")
      lacking+=("the Build-Depends $pkg")
    done
  fi
fi
# The tests draw in a Latin-1 and a KOI8-R locale too (as localedef names them
# in locale -a: input locale, charmap, name).
locales=("en_US ISO-8859-1 en_US.iso88591" "ru_RU KOI8-R ru_RU.koi8r")
missing_locales() {
  [ "$task" = test ] || return 0
  local l lang charset name
  for l in "${locales[@]}"; do
    read -r lang charset name <<< "$l"
    locale -a 2> /dev/null | grep -qix "$name" || echo "$lang.$charset"
  done
}
need_locales() { [ -n "$(missing_locales)" ]; }
if [ ${#missing[@]} -eq 0 ] && ! need_locales; then exit 0; fi
if [ "$check_only" = yes ] || [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing:" >&2
    printf '  %s\n' "${lacking[@]}" >&2
    echo "Install them with apt-get as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "No locale $(missing_locales | tr '\n' ' ')(localedef -i LANG -f CHARSET LANG.CHARSET as root); its tests are skipped" >&2
  [ "$check_only" = no ] || exit 1
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]} ..." >&2
  # The package lists on hand first; refreshed only when they do not serve.
  apt-get install -y -qq "${options[@]}" "${missing[@]}" > /dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq "${options[@]}" "${missing[@]}" > /dev/null; } ||
    { echo "install-deps.sh: could not install ${missing[*]}" >&2; exit 1; }
fi
for name in $(missing_locales); do
  localedef -i "${name%%.*}" -f "${name#*.}" "$name"
done
