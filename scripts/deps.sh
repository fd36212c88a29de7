#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when they are missing.
# The game is a 32-bit Windows program: Wine runs it only with the i386 architecture and wine32.
# The code page tests make their locales with localedef from the sources in locales.
# yaml-cpp reads the YAML files of Wine managers (Lutris, Bottles).
# The desktop tests run both programs under a headless Wayland compositor (sway, with Xwayland
# and swaybg for its background), as Wayland clients (qt6-wayland) and as X11 ones, and take
# screenshots with grim (jq reads its window tree); the launcher's X11 activation talks xcb.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libyaml-cpp-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    fonts-liberation fonts-croscore
    xvfb xauth x11-utils imagemagick xdotool
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine wine32:i386
    desktop-file-utils dpkg-dev file xz-utils
    locales
    lintian appstream man-db
    libxcb1-dev sway swaybg xwayland grim jq qt6-wayland libwayland-dev wayland-protocols
)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture (for wine32)"
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    update=1
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    update=1
fi
if ((update)); then
    "${sudo_cmd[@]}" apt-get update -qq
fi
if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
