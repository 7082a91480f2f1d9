#!/usr/bin/env bash
# Builds the program twice (the default dynamic build that the package ships,
# and the fully static one that scripts/run.sh makes) and the harnesses,
# installs the peers measured against (dialog, whiptail) when run as root, and
# prints the README's tables.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  for p in dialog whiptail; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      { apt-get install -y -qq dialog whiptail >/dev/null 2>&1 ||
        { apt-get update -qq && apt-get install -y -qq dialog whiptail >/dev/null; }; break; }
  done
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target quillzap pty_bench download_bench esc_bench floor >/dev/null
cmake -S . -B build-bench-static -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_STATIC_LINK=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-static -j"$(nproc)" --target quillzap >/dev/null
echo "== the default build (dynamic, as packaged)"
build-bench/bench/pty_bench "${RUNS:-15}" build-bench/quillzap build-bench/bench/floor
echo
echo "== the static build (QZ_STATIC_LINK=ON, as scripts/run.sh makes it)"
build-bench/bench/pty_bench "${RUNS:-15}" build-bench-static/quillzap build-bench/bench/floor
echo
build-bench/bench/download_bench "${RUNS:-7}" build-bench/quillzap 100000
echo
build-bench/bench/esc_bench "${RUNS:-15}" build-bench/quillzap
echo
build-bench/bench/esc_bench "${RUNS:-15}" build-bench/quillzap 50
