#!/usr/bin/env bash
# Builds Qt 6 (qtbase) for 64-bit Windows with mingw-w64 from Debian's own qt6-base source
# package, the same version as the host's qt6-base-dev-tools (its moc, rcc and uic are the
# host tools of the cross build). Result: a relocatable prefix packed as
#   qt6-base-<version>-mingw-w64-x86_64.tar.xz   (top folder: qt-mingw/)
# Usage: build-qt-windows.sh [OUTPUT_DIR]   (about 5 minutes on 15 cores, 40 on 2; 3 GB of disk)
set -euo pipefail
out=$(realpath "${1:-.}")
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

"${sudo_cmd[@]}" apt-get install -y --no-install-recommends qt6-base-dev qt6-base-dev-tools \
    g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev xz-utils >/dev/null
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools | sed 's/+.*//; s/-.*//')

# Debian's source packages: a deb-src entry next to the binary one.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qt6-base-src.sources >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq
fi
cd "$work"
apt-get source --download-only "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)" >/dev/null 2>&1 ||
    apt-get source --download-only qt6-base >/dev/null
tar -xf qt6-base_*.orig.tar.xz
src=$(find "$work" -maxdepth 1 -type d -name 'qtbase-everywhere-src-*' | head -n 1)

# The project's mingw-w64 settings; Qt's own packages are found only inside the mingw folders.
cat >"$work/mingw.cmake" <<TOOLCHAIN
include("$repo/cmake/mingw-w64-compilers.cmake")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

mkdir -p "$work/build" && cd "$work/build"
# Debian's source leaves out the tablet (wintab) header, so tablet events are off.
"$src/configure" -xplatform win32-g++ -qt-host-path /usr -prefix "$work/qt-mingw" \
    -release -opensource -confirm-license -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-icu -no-feature-sql -no-feature-printsupport -no-feature-tabletevent \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
    -- -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake"
cmake --build . --parallel "$(nproc)"
cmake --install . >/dev/null
tar -cJf "$out/qt6-base-$version-mingw-w64-x86_64.tar.xz" -C "$work" qt-mingw
echo "$out/qt6-base-$version-mingw-w64-x86_64.tar.xz"
