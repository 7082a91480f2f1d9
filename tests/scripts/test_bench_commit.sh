#!/usr/bin/env bash
# The commit that heads each figure file (bench/commit.sh), in a repository of
# its own: a figure file just written is no change to the code, a change to a
# source, the build or the packaging (the README is in the package) is, and a
# commit handed on is kept.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v git > /dev/null || { echo "skipped: no git"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ulimit -f 1024
cd "$scratch" || exit 1
g() { git -c user.name=bench -c user.email=bench@example.org -c commit.gpgsign=false "$@" > /dev/null; }
g init -q .
mkdir -p src bench debian
for f in src/a.cc bench/results.md bench/run.sh CMakeLists.txt debian/rules README.md LICENSE; do echo one > "$f"; done
g add -A
g commit -q -m one
head=$(git rev-parse --short HEAD)
source "$here/bench/commit.sh"
fails=0
# file changed (none: the tree as committed) | what measured_commit says
cases=(
  "|$head"
  "bench/results.md|$head"
  "README.md|$head with uncommitted changes to the code"
  "LICENSE|$head"
  "src/a.cc|$head with uncommitted changes to the code"
  "bench/run.sh|$head with uncommitted changes to the code"
  "CMakeLists.txt|$head with uncommitted changes to the code"
  "debian/rules|$head with uncommitted changes to the code"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file want <<< "$c"
  git checkout -q -- .
  [ -z "$file" ] || echo two > "$file"
  got=$(unset QZ_BENCH_COMMIT; measured_commit)
  [ "$got" = "$want" ] || { echo "FAIL: ${file:-nothing} changed: [$got], wanted [$want]" >&2; fails=$((fails + 1)); }
done
got=$(QZ_BENCH_COMMIT="abc1234" measured_commit)
[ "$got" = abc1234 ] || { echo "FAIL: the commit handed on: [$got]" >&2; fails=$((fails + 1)); }
[ "$fails" -eq 0 ] || exit 1
echo "all checks passed"
