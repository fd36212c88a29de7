#!/usr/bin/env bash
# Cross-builds both programs and their tests with Qt for Windows (mingw-w64, x86_64), makes the
# Windows zip, and runs the tests under Wine in a throw-away prefix inside a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
BGATE_QT_WINDOWS_DIR=$(scripts/qt-windows.sh)
export BGATE_QT_WINDOWS_DIR
build=build-win64
export WINEPREFIX="${BGATE_TEST_WINEPREFIX:-$PWD/$build/wineprefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)"
(cd "$build" && cpack -G ZIP >/dev/null && ls -l bgate-*-windows-x86_64.zip)
mkdir -p "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    wineboot -i >/dev/null 2>&1 || true
    tests/windows/stand-in-fonts.sh
    ctest --preset win64 -j"$(nproc)"
    status=$?
    wineserver -k >/dev/null 2>&1 || true
    exit $status'
