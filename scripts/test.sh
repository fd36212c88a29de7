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
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

echo "== Debian package"
scripts/test-package.sh build

echo "== sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

echo "== Win32 backends under Wine"
scripts/test-win32.sh

echo "== Windows programs (Qt for Windows) under Wine"
scripts/test-windows.sh

echo "== fuzz targets"
scripts/fuzz.sh 20
