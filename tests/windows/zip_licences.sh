#!/usr/bin/env bash
# The Windows zip carries the licences of all it holds: it is made afresh into a folder of this
# run's own and unpacked, and every program and DLL in it must be named in licences/README.txt,
# whose licence texts must be there in full.
# Usage: zip_licences.sh BUILD_DIR SOURCE_DIR QT_VERSION WORK_DIR
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2") qt_version=$3 work=$(realpath -m "$4")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work/unpacked"
cpack -G ZIP -B "$work" --config "$build/CPackConfig.cmake" >/dev/null
zips=("$work"/bgate-*-windows-x86_64.zip)
[ -f "${zips[0]}" ] || fail "cpack made no zip in $work"
(cd "$work/unpacked" && cmake -E tar xf "${zips[0]}")
cd "$work/unpacked"
licences=licences
readme=$licences/README.txt
[ -f "$readme" ] || fail "the zip has no $readme"

# Nothing but the licences in their folder, and every licence file named in its README.
for file in "$licences"/*; do
    name=${file#"$licences"/}
    [ -f "$file" ] || fail "$file is not a file"
    [ "$name" = README.txt ] || grep -qF "$name" "$readme" || fail "$readme does not name $name"
done

# Every program and library of the zip, with its folder as Windows writes it, has its licence.
while IFS= read -r -d '' binary; do
    shown=${binary#./}
    shown=${shown//\//\\}
    grep -qF "$shown" "$readme" || fail "$readme names no licence for $shown"
done < <(find . -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)

# has FILE TEXT...: the file holds each text as a line of its own, blanks round it aside.
has() {
    local file=$licences/$1
    shift
    [ -f "$file" ] || fail "the zip has no $file"
    local lines
    lines=$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' "$file")
    for text in "$@"; do
        grep -qxF "$text" <<<"$lines" || fail "$file lacks \"$text\""
    done
}
has Brindlegate-LICENSE.txt "MIT License" "Copyright (c) 2026 The Brindlegate developers"
cmp -s "$licences/Brindlegate-LICENSE.txt" "$source/LICENSE" || fail "the project's licence is not LICENSE"
has LGPL-3.txt "GNU LESSER GENERAL PUBLIC LICENSE" "Version 3, 29 June 2007" \
    "6. Revised Versions of the GNU Lesser General Public License."
has GPL-3.txt "GNU GENERAL PUBLIC LICENSE" "Version 3, 29 June 2007" "END OF TERMS AND CONDITIONS"
# Qt's own and that of each library that Qt carries within the DLLs of the zip.
has Qt-copyright.txt "Upstream-Name: qtbase-everywhere-src" "License: LGPL-3 or GPL-2" \
    "Files: src/3rdparty/libpng/*.c" "License: libpng" "Files: src/3rdparty/pcre2/src/*" \
    "Files: src/3rdparty/harfbuzz-ng/*" "Files: src/3rdparty/freetype/*" "License: FTL" \
    "Files: src/3rdparty/libjpeg/src/*" "License: Zlib"
has GCC-copyright.txt "GCC RUNTIME LIBRARY EXCEPTION" "Version 3.1, 31 March 2009" \
    "2. No Weakening of GCC Copyleft."
has mingw-w64-copyright.txt "Files: mingw-w64-libraries/winpthreads/*" "License: expat" \
    "Files: mingw-w64-libraries/winpthreads/include/pthread.h" "License: BSD-3-clause-Lockless"

# Where Qt's source is, in the version that the zip holds.
grep -qE "Debian's qt6-base source package, version ${qt_version//./\\.}\+" "$readme" ||
    fail "$readme does not say that Qt's source is Debian's qt6-base $qt_version"
grep -qF "scripts/build-qt-windows.sh" "$readme" || fail "$readme names no script that builds Qt"
echo "the zip's licences: $(ls "$licences" | tr '\n' ' ')"
