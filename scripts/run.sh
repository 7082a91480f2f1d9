#!/usr/bin/env bash
# Builds quillzap and starts it in ./work, a scratch directory seeded with a
# sample QUILLZAP.CFG and with QZSETUP.EXE pointing at the setup program.
#   scripts/run.sh               start with the sample configuration (made if missing)
#   scripts/run.sh --no-config   start without one, to see the hand-over to setup
# Any other words go to quillzap.
set -euo pipefail
cd "$(dirname "$0")/.."
seed=yes
if [ "${1:-}" = "--no-config" ]; then
  seed=no
  shift
fi
scripts/install-deps.sh build || exit 1
if [ ! -x build-run/quillzap ]; then
  echo "Building quillzap (the first build takes a little while) ..." >&2
fi
# Fully static: the fastest start (see the README's benchmarks).
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQZ_STATIC_LINK=ON >/dev/null
# Progress lines only; the whole log stays in build-run/build.log.
if ! cmake --build build-run -j"$(nproc)" --target quillzap qzsetup 2>&1 | tee build-run/build.log |
  { grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)' >&2 || true; }; then
  tail -n 20 build-run/build.log >&2
  echo "the build failed; the whole log is in build-run/build.log" >&2
  exit 1
fi
mkdir -p work
if [ "$seed" = no ]; then
  rm -f work/QUILLZAP.CFG work/quillzap.cfg
elif [ ! -e work/QUILLZAP.CFG ] && [ ! -e work/quillzap.cfg ]; then
  printf '"76543,210"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n' > work/QUILLZAP.CFG
  chmod 600 work/QUILLZAP.CFG
fi
ln -sf ../build-run/qzsetup work/QZSETUP.EXE
cd work
exec ../build-run/quillzap "$@"
