#!/usr/bin/env bash
# Cross-builds both programs and their tests with Qt for Windows (mingw-w64, x86_64), makes the
# Windows zip, and runs the tests under Wine in a throw-away prefix inside a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
qt=$(scripts/qt-windows.sh)
build=build-win64
export WINEPREFIX="${BGATE_TEST_WINEPREFIX:-$PWD/$build/wineprefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-qt.cmake \
    -DBGATE_QT_WINDOWS_DIR="$qt" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G ZIP >/dev/null && ls -l bgate-*-windows-x86_64.zip)
mkdir -p "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    wineboot -i >/dev/null 2>&1 || true
    tests/windows/stand-in-fonts.sh
    ctest --test-dir "$1" --output-on-failure -j"$(nproc)"
    status=$?
    wineserver -k >/dev/null 2>&1 || true
    exit $status' bash "$build"
