#!/usr/bin/env bash
# glimmerchat.exe whole, under Wine, beside the 32-bit fake game Jazz2.exe: unpacked into the
# game's folder, switched on with a real click, it accents the line the player types in the
# game; with mainmask.bmp beside it the window takes the mask's shape through SkinForm.dll;
# when the game ends it says "Window not found!" and ends; a FIFO and a link to /dev/zero as its
# two pictures hold up nothing; and a Polish and a Russian player's line holds no "?" not typed.
# Usage: glimmerchat_program.sh BUILD_DIR FAKE_GAME32 WORK_DIR
if [ -z "${BGATE_PROGRAM_DISPLAY:-}" ]; then
    BGATE_PROGRAM_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
build=$1 fake_game=$2 work=$3
# A folder with blanks in its name, as many players have it.
game="$work/Jazz Jackrabbit 2"
source "$(dirname "$0")/program-env.sh"

setup_game_folder
setup_prefix
# Outside is the colour of the top-left pixel: the inside is the black rectangle.
convert -size 137x65 xc:white -fill black -draw "rectangle 4,4 132,61" "BMP3:$game/mainmask.bmp"

# The game's chat line as text: its bytes are written as hex, in the game's code page.
line_bytes() {
    printf '%b' "$(tr -d '\r\n' <"$game/chatline-out.txt" 2>/dev/null | sed 's/../\\x&/g')"
}
line_out() {
    line_bytes | iconv -f WINDOWS-1252 -t UTF-8
}

(cd "$game" && wine "$game/Jazz2.exe" >/dev/null 2>&1) &
wait_for 30 test -f "$game/chatline-out.txt" || fail "the fake game did not start"
printf 'hello there' >"$game/chatline-in.txt"
typed() { [ "$(line_bytes)" = "hello there" ]; }
wait_for 10 typed ||
    fail "the fake game did not take the typed line"

cd "$work" # not the tool's folder: it finds its library and mask beside itself
# Wine names each library it loads, and from where.
WINEDEBUG=+loaddll wine "$game/glimmerchat.exe" >"$work/glimmerchat.out" 2>&1 &
tool_pid=$!
tool=$(window_named Glimmer) || fail "no Glimmer window"
# The mask's inside, 129 x 58 pixels from 4,4, is all that is left of the window.
shaped() {
    xwininfo -shape -id "$tool" >"$work/shape.txt" 2>&1
    extents=$(grep -i "window shape extents" "$work/shape.txt")
    [[ "$extents" == *"129x58+4+4"* ]]
}
wait_for 20 shaped || fail "the window did not take the mask's shape: $extents"
echo "shape: $extents"
shot glimmer-shaped

skinform=$(winepath -w "$game/SkinForm.dll" | sed 's/\\/\\\\/g')
grep -qiF "Loaded L\"$skinform\"" "$work/glimmerchat.out" ||
    fail "SkinForm.dll was not loaded from the tool's folder: $(grep -i skinform "$work/glimmerchat.out")"

# Off, the line stays as typed.
sleep 1
[ "$(line_out)" = "hello there" ] || fail "switched off, the line changed: $(line_out)"
# "Set Glimmer to On", the list's first row.
click "$tool" 40 30
accented() {
    local now
    now=$(line_out)
    [ "${#now}" -eq 11 ] && [ "$now" != "hello there" ] && [[ "${now:1:1}" == [êèëé] ]] &&
        [[ "${now:4:1}" == [òóôõöø] ]]
}
wait_for 10 accented || fail "the game's line was not accented: [$(line_out)]"
echo "accented line: $(line_out)"
shot glimmer-on

# The game ends: the tool says so and ends once the box is answered.
touch "$game/quit"
box=$(window_named "Glimmer Chat") || fail "no box once the game was gone"
sleep 1
shot glimmer-window-not-found
keys "$box" Return
wait_for 20 bash -c "! kill -0 $tool_pid 2>/dev/null" || fail "the tool did not end"
# Files beside the tool that cannot be read count as absent and hold nothing up: a FIFO as the
# mask and a link to /dev/zero as the skin. With the game gone, the tool comes at once to its
# first tick and says "Window not found!", its window left rectangular.
rm -f "$game/mainmask.bmp" "$game/skin.bmp"
mkfifo "$game/mainmask.bmp"
ln -s /dev/zero "$game/skin.bmp"
wine "$game/glimmerchat.exe" >"$work/glimmerchat-unreadable.out" 2>&1 &
tool_pid=$!
box=$(window_named "Glimmer Chat") ||
    fail "with a FIFO as mainmask.bmp and /dev/zero as skin.bmp the tool did not come up"
tool=$(window_named Glimmer) || fail "no Glimmer window beside the unreadable files"
xwininfo -shape -id "$tool" >"$work/shape-unreadable.txt" 2>&1
grep -q "No window shape defined" "$work/shape-unreadable.txt" ||
    fail "the window is not rectangular: $(grep -i "shape" "$work/shape-unreadable.txt")"
keys "$box" Return
wait_for 20 bash -c "! kill -0 $tool_pid 2>/dev/null" || fail "the tool did not end"

# A Polish and a Russian player: the game started in the player's locale gets its code page from
# Wine, and the game's line, as the game reads it, holds only the forms that code page has, their
# best fit or the letters as typed: no "?" that was not typed. The tool is started in the same
# locale, or in an English one, which under Wine gives it a code page of its own (1252).
player() {
    local locale=$1 expected=$2 tool_locale=${3:-$1}
    rm -f "$game/quit" "$game/chatline-out.txt" "$game/chatline-text.txt"
    (cd "$game" && LC_ALL=$locale wine "$game/Jazz2.exe" >/dev/null 2>&1) &
    wait_for 30 test -f "$game/chatline-out.txt" || fail "the fake game did not start in $locale"
    printf 'aeiou s?S' >"$game/chatline-in.txt"
    LC_ALL=$tool_locale wine "$game/glimmerchat.exe" >"$work/glimmerchat-$locale.out" 2>&1 &
    tool_pid=$!
    tool=$(window_named Glimmer) || fail "no Glimmer window in $locale"
    click "$tool" 40 30
    game_reads() { [[ "$(cat "$game/chatline-text.txt" 2>/dev/null)" =~ $expected ]]; }
    wait_for 15 game_reads || fail "in $locale the game reads its line as" \
        "[$(cat "$game/chatline-text.txt")], bytes $(cat "$game/chatline-out.txt")"
    echo "$locale, the tool in $tool_locale: the game reads $(cat "$game/chatline-text.txt")"
    touch "$game/quit"
    box=$(window_named "Glimmer Chat") || fail "no box once the game was gone"
    keys "$box" Return
    wait_for 20 bash -c "! kill -0 $tool_pid 2>/dev/null" || fail "the tool did not end"
}
player pl_PL.UTF-8 '^[äâá][ëé][îí][óôö][úü] \$\?Š$'
player ru_RU.UTF-8 '^aeiou \$\?S$'
player pl_PL.UTF-8 '^[äâá][ëé][îí][óôö][úü] \$\?Š$' en_US.UTF-8
player ru_RU.UTF-8 '^aeiou \$\?S$' en_US.UTF-8

echo "glimmerchat.exe passed; screenshots in $work"
