#!/usr/bin/env bash
# Builds quillzap and starts it in ./work, a scratch directory seeded with a
# sample QUILLZAP.CFG and with QZSETUP.EXE pointing at the setup program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >/dev/null || exit 1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillzap qzsetup >/dev/null
mkdir -p work
if [ ! -e work/QUILLZAP.CFG ] && [ ! -e work/quillzap.cfg ]; then
  printf '"76543,210"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELIX\r\n' > work/QUILLZAP.CFG
  chmod 600 work/QUILLZAP.CFG
fi
ln -sf ../build/qzsetup work/QZSETUP.EXE
cd work
exec ../build/quillzap "$@"
