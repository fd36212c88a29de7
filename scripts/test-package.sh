#!/usr/bin/env bash
# Makes the Debian package from a native build (default build/), checks it with lintian, unpacks
# it into a temporary folder, checks its desktop entries, its copyright, its AppStream metadata,
# its manual pages and commands, and that the unpacked launcher shows its window.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/bgate_*.deb | head -1)
echo "package: $deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian's own checks: any error fails, warnings are shown.
lintian_status=0
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
((lintian_status == 0)) || { echo "lintian finds errors in $deb"; exit 1; }
dpkg-deb -x "$deb" "$work/root"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6network6 qt6-qpa-plugins wine wine32 fonts-liberation libyaml-cpp0.7; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
for file in usr/bin/bgate usr/bin/glimmerchat \
    usr/libexec/bgate/glimmerchat usr/libexec/bgate/libSkinForm.so \
    usr/libexec/bgate/glimmerchat-helper.exe \
    usr/share/man/man1/bgate.1.gz usr/share/man/man1/glimmerchat.1.gz \
    usr/share/applications/bgate.desktop usr/share/applications/glimmerchat.desktop \
    usr/share/icons/hicolor/48x48/apps/bgate.png usr/share/icons/hicolor/64x64/apps/glimmerchat.png \
    usr/share/doc/bgate/copyright usr/share/doc/bgate/changelog.gz \
    usr/share/metainfo/example.thornfield.bgate.metainfo.xml \
    usr/share/metainfo/example.thornfield.glimmerchat.metainfo.xml; do
    [ -e "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
desktop-file-validate "$work/root"/usr/share/applications/*.desktop
# Each desktop entry asks for startup notification, and each program's icon comes at 128 and 256
# pixels, each file of the size its folder names.
for program in bgate glimmerchat; do
    grep -qx 'StartupNotify=true' "$work/root/usr/share/applications/$program.desktop" ||
        { echo "$program.desktop asks for no startup notification"; exit 1; }
    for side in 128 256; do
        icon="$work/root/usr/share/icons/hicolor/${side}x$side/apps/$program.png"
        [ -e "$icon" ] || { echo "missing from the package: the $side pixel icon of $program"; exit 1; }
        size=$(file -b "$icon" | grep -o '[0-9]* x [0-9]*')
        [ "$size" = "$side x $side" ] || { echo "the $side pixel icon of $program is $size"; exit 1; }
    done
done

# The chat tool loads libSkinForm.so from its own folder: the command is a link to the tool there.
[ "$(readlink -f "$work/root/usr/bin/glimmerchat")" = "$work/root/usr/libexec/bgate/glimmerchat" ] ||
    { echo "usr/bin/glimmerchat is no link to usr/libexec/bgate/glimmerchat"; exit 1; }

# Beside the tool, its helper for a kernel that refuses it the game's memory: a 32-bit Windows
# console program, as the game is a 32-bit one, that the tool starts in the game's own Wine.
helper_kind=$(file -b "$work/root/usr/libexec/bgate/glimmerchat-helper.exe")
[[ $helper_kind == "PE32 executable (console) Intel 80386"* ]] ||
    { echo "the chat tool's helper is no 32-bit Windows console program: $helper_kind"; exit 1; }

# Each command answers --version with no display, and its manual page reads without a warning.
for program in bgate glimmerchat; do
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/$program" --version)
    echo "$version"
    [[ $version == "$program "[0-9]* ]] || { echo "$program --version said: $version"; exit 1; }
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 \
        "$work/root/usr/share/man/man1/$program.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "the manual page of $program: $warnings"; exit 1; }
done

# The copyright in Debian's machine-readable form, under the licence of LICENSE.
copyright="$work/root/usr/share/doc/bgate/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "the copyright is not in the machine-readable format"; exit 1; }
diff <(sed -n '/^Permission is hereby granted/,$p' LICENSE | tr -s ' \n' ' ') \
    <(sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed 's/^ \.\{0,1\}//' | tr -s ' \n' ' ') ||
    { echo "the copyright's licence text is not that of LICENSE"; exit 1; }
grep -qx 'License: Expat' "$copyright" || { echo "the copyright names no Expat (MIT) licence"; exit 1; }

# The AppStream metadata, each file and together with the desktop entries they name.
appstreamcli validate --no-net "$work/root"/usr/share/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$work/root" >/dev/null ||
    { appstreamcli validate-tree --no-net "$work/root"; exit 1; }

# The unpacked launcher, with a settings store and runtime folder of its own, until its window shows.
mkdir -p "$work/config/BGATE" "$work/run"
chmod 700 "$work/run"
printf '[Settings]\nPrimaryListServer=127.255.255.254\nWinePrefix=%s\n' "$work/no-prefix" \
    >"$work/config/BGATE/BGATE.conf"
export WORK="$work"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run" BGATE_UNATTENDED=no \
        QT_QPA_PLATFORM=xcb "$WORK/root/usr/bin/bgate" 2>"$WORK/bgate.log" &
    pid=$!
    status=0
    if timeout 30 xdotool search --sync --onlyvisible --name "^Brindlegate$" >/dev/null; then
        echo "the unpacked bgate shows its window"
    else
        echo "the unpacked bgate showed no window"; cat "$WORK/bgate.log"; status=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit $status'
