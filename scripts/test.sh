#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite: the native build, its
# Debian package, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Win32 backends cross-built with mingw-w64 and run under Wine, both Windows programs built with
# Qt for Windows (with their zip) and tested under Wine, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

echo "== native build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Debian package"
scripts/test-package.sh build

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBGATE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Win32 backends under Wine"
scripts/test-win32.sh

echo "== Windows programs (Qt for Windows) under Wine"
scripts/test-windows.sh

echo "== fuzz targets"
scripts/fuzz.sh 20
