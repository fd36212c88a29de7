#!/usr/bin/env bash
# Cross-builds the Qt-free Win32 backends and their tests with mingw-w64 and runs them under
# Wine in a throw-away prefix, inside a virtual X display (Wine needs one for windows).
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="${BGATE_TEST_WINEPREFIX:-$PWD/build-win32/wineprefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$(nproc)"
mkdir -p "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    wineboot -i >/dev/null 2>&1 || true
    ctest --preset win32
    status=$?
    wineserver -k >/dev/null 2>&1 || true
    exit $status'
