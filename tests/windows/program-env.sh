# Shared by the whole-program runs of the Windows build: a game folder as a player has it after
# unpacking the zip into it, a Wine prefix of its own made by wineboot, and small helpers to wait,
# check and look. Sourced by bgate_program.sh and glimmerchat_program.sh, inside their own Xvfb.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    shot failure || true
    exit 1
}

# wait_for SECONDS COMMAND...: until the command succeeds, or fail.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# A screenshot of the whole display into the run's folder, for a person to look at.
shot() {
    import -window root "$work/$1.png" 2>/dev/null
}

# The X window of a top-level Wine window by its exact title, waiting for it.
window_named() {
    local title=$1 id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || return 1
    echo "$id"
}

# click WINDOW X Y [REPEAT]: a real mouse click at a point of the window's client area.
click() {
    local window=$1 x=$2 y=$3 repeat=${4:-1}
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + x)) $((Y + y)) click --repeat "$repeat" --delay 80 1
}

# keys WINDOW KEY...: real key presses to the window, after bringing it to the front.
keys() {
    local window=$1
    shift
    # Only a window without the keyboard is given it: giving it again moves its focus.
    if [ "$(xdotool getwindowfocus 2>/dev/null)" != "$window" ]; then
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    fi
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        sleep 0.3
    done
}

# seen KEY: a line of what the fake game wrote down at its start.
seen() {
    tr -d '\r' <"$game/jazz2-seen.txt" | awk -v k="$1=" 'index($0, k) == 1 { print substr($0, length(k) + 1) }'
}

# Ends the fake game and waits until its window is gone: it ends at its next tick that sees
# the quit file, which a busy machine may make late.
stop_game() {
    window_named "Jazz Jackrabbit 2" >/dev/null || fail "no game window to end"
    touch "$game/quit"
    game_gone() { [ -z "$(xdotool search --onlyvisible --name '^Jazz Jackrabbit 2$' 2>/dev/null)" ]; }
    wait_for 30 game_gone || fail "the game did not end"
    rm -f "$game/quit"
}

# reg_value KEY NAME [/reg:32]: one value as `wine reg query` shows it.
reg_value() {
    wine reg query "$1" /v "$2" ${3:-} 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_SZ *//p"
}

setup_game_folder() {
    # A run cut short may have left its wineserver behind.
    WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
    mkdir -p "$game"
    # Exactly what the zip holds, unpacked into the game's folder beside the game.
    cmake --install "$build" --prefix "$game" >/dev/null
    cp "$fake_game" "$game/Jazz2.exe"
}

setup_prefix() {
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    "$(dirname "${BASH_SOURCE[0]}")/stand-in-fonts.sh"
    # Smoothed as Windows draws it by default (ClearType).
    wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /t REG_SZ /d 2 /f >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 1 /f \
        >/dev/null 2>&1
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
}

# A loopback address of this run's own, so that runs side by side never share a port.
own_loopback() {
    echo "127.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1)).$((($$ % 250) + 1))"
}
