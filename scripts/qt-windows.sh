#!/usr/bin/env bash
# Makes Qt for Windows (mingw-w64, x86_64) ready outside the source tree and prints its folder.
# The archive in ../shared/qt-windows (or $BGATE_QT_WINDOWS_ARCHIVE_DIR) is checked against its
# SHA256SUMS and unpacked once; a folder unpacked from the same checksum is reused. Without the
# archive, Qt is built from Debian's source by build-qt-windows.sh.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
archive_dir="${BGATE_QT_WINDOWS_ARCHIVE_DIR:-$repo/../shared/qt-windows}"
dest="${BGATE_QT_WINDOWS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/bgate/qt-mingw}"
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
if ! ls "$archive_dir"/qt6-base-*-mingw-w64-x86_64.tar.xz >/dev/null 2>&1 ||
    [ ! -f "$archive_dir/SHA256SUMS" ]; then
    work=$(mktemp -d)
    echo "No Qt for Windows archive in $archive_dir; building it (this takes a while)" >&2
    "$repo/scripts/build-qt-windows.sh" "$work" >&2
    (cd "$work" && sha256sum qt6-base-*-mingw-w64-x86_64.tar.xz >SHA256SUMS)
    archive_dir=$work
fi
archive=$(ls "$archive_dir"/qt6-base-*-mingw-w64-x86_64.tar.xz | head -n 1)
name=$(basename "$archive")
sum=$(awk -v n="$name" '$2 == n || $2 == "*" n {print $1}' "$archive_dir/SHA256SUMS")
[ -n "$sum" ] || { echo "SHA256SUMS has no line for $name" >&2; exit 1; }

if [ -f "$dest/.archive-sha256" ] && [ "$(cat "$dest/.archive-sha256")" = "$sum" ] &&
    [ -f "$dest/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    echo "$dest"
    exit 0
fi
(cd "$archive_dir" && echo "$sum  $name" | sha256sum --check --quiet --strict -) || {
    echo "$archive does not match its checksum" >&2
    exit 1
}
# Unpack beside the target and swap it in, so that a cut-off run leaves no half folder behind.
tmp=$(mktemp -d "$(dirname "$dest")/.qt-unpack.XXXXXX")
tar -xJf "$archive" -C "$tmp"
echo "$sum" >"$tmp/qt-mingw/.archive-sha256"
rm -rf "$dest.old"
[ ! -e "$dest" ] || mv "$dest" "$dest.old"
mv "$tmp/qt-mingw" "$dest"
rm -rf "$dest.old" "$tmp"
echo "$dest"
