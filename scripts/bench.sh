#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test suite), on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)"
export QT_QPA_PLATFORM=xcb
for b in $(find build-bench/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $b"
    xvfb-run -a -s "-screen 0 1024x768x24" "$b"
done
