#!/usr/bin/env bash
# Builds the program and the harnesses, installs the peers measured against
# (dialog, whiptail) when run as root, and prints the README's tables.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  for p in dialog whiptail; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      { apt-get update -qq && apt-get install -y -qq dialog whiptail >/dev/null; break; }
  done
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillzap pty_bench download_bench >/dev/null
build/bench/pty_bench "${RUNS:-15}" build/quillzap
echo
build/bench/download_bench "${RUNS:-7}" build/quillzap 100000
