#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
found=0
for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    found=1
    echo "-- $f"
    name=$(basename "$f")
    log=build-fuzz/$name.log
    # Seeds kept in the tree, in a corpus/ folder named after the target, start the run; what
    # the fuzzer adds goes to a folder of the build, so the tree's seeds stay as they are.
    corpora=()
    seeds=$(find -L fuzz -type d -path "*/corpus/$name" | head -n 1)
    if [ -n "$seeds" ]; then
        mkdir -p "build-fuzz/corpus/$name"
        corpora=("build-fuzz/corpus/$name" "$seeds")
    fi
    # A find is shown whole (the input, its stack), a clean run by its closing figures.
    if ! "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ "${corpora[@]}" >"$log" 2>&1; then
        grep -v '^#' "$log" | tail -n 60
        exit 1
    fi
    tail -n 3 "$log"
done
[ "$found" = 1 ] || echo "no fuzz targets built"
