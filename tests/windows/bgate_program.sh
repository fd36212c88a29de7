#!/usr/bin/env bash
# bgate.exe whole, under Wine, as a player uses it: unpacked into the folder of a 32-bit game
# (the fake Jazz2.exe, which writes down what it was given), in a prefix made for this run, with
# a fake list server of its own. Real keys and clicks on an X display of its own. The game's
# machine keys are read-only, as user account control leaves them, and the game reads them as a
# virtualized program does: the launcher's Yes must reach the game through the virtual store.
# Usage: bgate_program.sh BUILD_DIR FAKE_GAME32 FAKE_LISTSERVER_EXE WORK_DIR LOCK_KEYS_EXE
if [ -z "${BGATE_PROGRAM_DISPLAY:-}" ]; then
    BGATE_PROGRAM_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
build=$1 fake_game=$2 listserver=$3 work=$4 lock_keys=$5
# A folder with blanks in its name, as many players have it.
game="$work/Jazz Jackrabbit 2"
source "$(dirname "$0")/program-env.sh"

setup_game_folder
touch "$game/race1.j2l"
setup_prefix

std='HKLM\Software\Epic MegaGames\Jazz Jackrabbit 2\1.23\List Servers'
hh="HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List Servers"
ip=$(own_loopback)
# The launcher's settings, where a player would put them; list servers of this run's own.
settings='HKCU\Software\BGATE\BGATE\Settings'
wine reg add "$settings" /v PrimaryListServer /t REG_SZ /d "$ip" /f >/dev/null
wine reg add "$settings" /v SecondaryListServer /t REG_SZ /d second.example /f >/dev/null
# Outdated entries, as an old installation of the game left them (in the game's 32-bit view).
for key in "$std" "$hh"; do
    wine reg add "$key" /v 000 /t REG_SZ /d old-one.example /f /reg:32 >/dev/null
    wine reg add "$key" /v 001 /t REG_SZ /d old-two.example /f /reg:32 >/dev/null
done
wine reg add 'HKCU\Software\Epic MegaGames\Jazz Jackrabbit 2\1.23\Game' /v NetServerName \
    /t REG_SZ /d "Rabbit Den" /f >/dev/null

printf '192.0.2.7:10052 public ctf 1.23   3 [2/8] Den of Rabbits\r\n' >"$work/list.txt"
printf '192.0.2.8:10052 public battle 1.23   1 [1/4] Fast Lane\r\n' >>"$work/list.txt"
wine "$listserver" --address "$ip" --list "$(winepath -w "$work/list.txt")" \
    >"$work/listserver.log" 2>&1 &
wait_for 60 grep -qs "list server on" "$work/listserver.log" || fail "the fake list server did not start"
# The list server keeps this prefix's wineserver, and with it the keys' rights, for the whole run.
wine "$lock_keys" lock 'SOFTWARE\Epic MegaGames' || fail "the game's keys could not be made read-only"
store='HKCU\Software\Classes\VirtualStore\MACHINE\SOFTWARE\WOW6432Node'
touch "$game/virtualized"

# ---- First start: the question about the outdated entries, answered Yes.
cd "$work" # not the game's folder: the launcher starts the game of its own folder
BGATE_UNATTENDED=yes wine "$game/bgate.exe" 2>"$work/bgate-1.err" &
first_pid=$!
launcher=$(window_named Brindlegate) || fail "no launcher window"
sleep 2
shot bgate-choice
grep -q "^\[IMPORTANT! Please read this!\] Brindlegate has determined that your list server settings are outdated." \
    "$work/bgate-1.err" || fail "the question was not asked: $(cat "$work/bgate-1.err")"
for key in "$std" "$hh"; do
    [ "$(reg_value "$key" 000 /reg:32)" = old-one.example ] || fail "read-only $key was written"
    copy="$store${key#HKLM\\Software}"
    [ "$(reg_value "$copy" 000)" = second.example ] || fail "000 of $copy not written"
    [ "$(reg_value "$copy" 001)" = "$ip" ] || fail "001 of $copy not written"
done

# ---- Serve Race: Serve a game, Next, the Race button, Finish.
keys "$launcher" alt+s alt+n
click "$launcher" 176 62
sleep 0.5
shot bgate-server-page
keys "$launcher" alt+f
wait_for 30 test -f "$game/jazz2-seen.txt" || fail "Finish did not start the game"
listed=$(window_named "Brindlegate Server Listed") || fail "no listing window"
sleep 1
shot bgate-listed
expected="\"$(winepath -w "$game/jazz2.exe")\" -SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -nospy"
commandline=$(seen commandline)
echo "race command line: $commandline"
# The system may give the program's name in the case the launcher wrote it or as the file has it.
[ "${commandline,,}" = "${expected,,}" ] || fail "race command line: [$commandline], wanted [$expected]"
[ "$(seen cwd)" = "$(winepath -w "$game")" ] || fail "game's folder: $(seen cwd)"
[ "$(seen level_opened)" = 1 ] || fail "the game could not open its level"
[ "$(seen virtualized)" = 1 ] || fail "the game did not read as a virtualized program"
for edition in std/1.23 hh/1.23; do
    [ "$(seen "$edition/000")" = second.example ] || fail "the game read $edition/000=$(seen "$edition/000")"
    [ "$(seen "$edition/001")" = "$ip" ] || fail "the game read $edition/001=$(seen "$edition/001")"
done
wait_for 20 grep -q '^listed: "Rabbit Den' "$work/listserver.log" || fail "not listed: $(cat "$work/listserver.log")"
keys "$listed" alt+s # Stop Server
wait_for 20 grep -q '^withdrawn' "$work/listserver.log" || fail "the listing was not withdrawn"
stop_game
rm -f "$game/jazz2-seen.txt"

# ---- Options: Spy Window on; Cancel ends the launcher and stores it with the others.
wait_for 10 xdotool search --onlyvisible --name "^Brindlegate\$" >/dev/null || fail "launcher gone"
click "$launcher" 265 276 # < Back
click "$launcher" 150 192 # Spy Window
shot bgate-options
keys "$launcher" alt+c
ended() { ! kill -0 "$first_pid" 2>/dev/null; }
wait_for 20 ended || fail "Cancel did not end the launcher"
options='HKCU\Software\BGATE\BGATE\Options'
[ "$(reg_value "$options" Spy)" = 1 ] || fail "Spy not stored under $options"
[ "$(reg_value "$options" MaxPlayers)" = 16 ] || fail "MaxPlayers not stored under $options"

# ---- Second start: no question now; connect through the list, a double-click joins.
BGATE_UNATTENDED=no wine "$game/bgate.exe" 2>"$work/bgate-2.err" &
second_pid=$!
launcher=$(window_named Brindlegate) || fail "no launcher window at the second start"
sleep 2
[ ! -s "$work/bgate-2.err" ] || fail "the second start said: $(cat "$work/bgate-2.err")"
keys "$launcher" alt+e alt+n
wait_for 20 grep -q "list asked for" "$work/listserver.log" || fail "no list fetched"
# The first row's server name on the screen: more than the list's one colour once it is shown.
first_row_shown() {
    eval "$(xdotool getwindowgeometry --shell "$launcher")"
    colours=$(import -window root -crop "70x10+$((X + 145))+$((Y + 52))" +repage png:- |
        convert png:- -format %k info:)
    [ "${colours:-0}" -gt 1 ]
}
wait_for 30 first_row_shown || fail "the fetched list was not shown"
shot bgate-connect
click "$launcher" 180 57 2
wait_for 30 test -f "$game/jazz2-seen.txt" || fail "the double-click did not start the game"
expected="\"$(winepath -w "$game/jazz2.exe")\" -CONNECT 192.0.2.7 -spy"
commandline=$(seen commandline)
echo "join command line: $commandline"
[ "${commandline,,}" = "${expected,,}" ] || fail "join command line: [$commandline], wanted [$expected]"
stop_game
rm -f "$game/jazz2-seen.txt"

# ---- The stored options came back: serve Race again, with the spy.
click "$launcher" 265 276 # < Back
keys "$launcher" alt+s alt+n
click "$launcher" 176 62
keys "$launcher" alt+f
wait_for 30 test -f "$game/jazz2-seen.txt" || fail "Finish did not start the game"
commandline=$(seen commandline)
[[ "$commandline" == *" -SERVER race1.j2l -RACE -MAXPLAYERS 16 -COUNTS 5 -spy" ]] ||
    fail "stored options did not come back: [$commandline]"
listed=$(window_named "Brindlegate Server Listed") || fail "no listing window"
keys "$listed" alt+s
stop_game

# ---- A second copy shows the single-copy box and ends; the first stays.
BGATE_UNATTENDED=yes timeout 60 wine "$game/bgate.exe" 2>"$work/bgate-3.err" ||
    fail "the second copy did not end by itself"
grep -q "^\[Brindlegate\] Another instance of BGATE is already running!  Only one copy can run at a time." \
    "$work/bgate-3.err" || fail "no single-copy box: $(cat "$work/bgate-3.err")"
first_is_there() { [ "$(xdotool getwindowname "$launcher" 2>/dev/null)" = Brindlegate ]; }
wait_for 10 first_is_there || fail "the first copy is gone: $(xdotool getwindowname "$launcher" 2>&1)"

# ---- The session ends under the launcher (a logoff): the choice of the run is kept.
click "$launcher" 265 276 # < Back
click "$launcher" 150 192 # Spy Window, off again
shot bgate-session-end
wineboot --end-session >/dev/null 2>&1 || fail "the session could not be ended"
second_ended() { ! kill -0 "$second_pid" 2>/dev/null; }
wait_for 20 second_ended || fail "the session's end did not end the launcher"
[ "$(reg_value "$options" Spy)" = 0 ] || fail "the session's end did not store Spy=0"
echo "bgate.exe passed; screenshots in $work"
