#!/usr/bin/env bash
# The programs on a real Wayland desktop: a headless sway (wlroots) with Xwayland, the programs
# run as Wayland clients and as X11 ones, screenshots taken with grim.
#   wayland-desktop.sh CASE BUILD_DIR
# CASE: mask-wayland, mask-xwayland (the chat tool's mask, as seen), mask-wayland-scale2 (the
# same on an output of scale 2), sidebar-wayland-scale2 (the launcher's side bar there is its
# @2x drawing), activation-wayland, activation-x11 (a second launcher brings the first forward
# with its start's token).
# sway refuses to run as root: as root the test runs everything as a user of its own, made
# here when missing. Exit 77 (skipped, with the reason) where no compositor can be had.
set -euo pipefail
export LC_ALL=C

case_name=$1
scale=1
[[ $case_name == *-scale2 ]] && scale=2
build=$(cd "$2" && pwd)
pictures=$(cd "$(dirname "$0")/../../launcher/resources/pictures" && pwd)
user=bgatedesktop
skip() {
    echo "SKIPPED: $*"
    exit 77
}

for tool in sway swaymsg grim convert compare jq xprop xev setpriv; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs it)"
done
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    skip "Qt's Wayland plugin is not installed (Debian package qt6-wayland)"

work=$(mktemp -d "${TMPDIR:-/tmp}/bgate-desktop.XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# As root, the programs and the compositor run as the test's own user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$user" 2>/dev/null || skip "no user of the test's own could be made"
    fi
    as_user=(setpriv "--reuid=$user" "--regid=$user" --clear-groups)
    owner=$user
else
    owner=$(id -un)
fi

# What the user runs lies in the test's folder, which the user can reach wherever the build is.
mkdir -p "$work/tool" "$work/bin" "$work/home" "$work/run" "$work/shots"
cp "$build/chattool/glimmerchat" "$build/chattool/libSkinForm.so" "$work/tool/"
cp "$build/launcher/bgate" "$build/tests/fakes/chatgame/fake_chatgame" "$work/bin/"
token_tool=$build/tests/fakes/activation/xdg_activation_token
[ -x "$token_tool" ] && cp "$token_tool" "$work/bin/"
chown -R "$owner" "$work/home" "$work/run"
chmod 700 "$work/run"
chmod -R a+rX "$work/tool" "$work/bin"

# The desktop: one 640 x 480 output whose background is magenta, so that whatever a window lets
# through is plain to see; no borders, so a window's rectangle is its own.
cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution $((640 * scale))x$((480 * scale)) position 0 0 scale $scale bg #ff00ff solid_color
default_border none
default_floating_border none
xwayland enable
exec printenv DISPLAY >$work/run/display
CONF
chmod 644 "$work/sway.conf"

# user_exec VAR=VALUE... COMMAND...: becomes the command, run as the user on the test's
# desktop with nothing of the test's environment but the sanitizers' options; user_env runs it and waits, user_start runs it in the background as one of the
# test's processes (its pid in $started).
user_exec() {
    exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        XDG_CONFIG_HOME="$work/home/config" WAYLAND_DISPLAY=wayland-1 \
        SWAYSOCK="$work/run/sway.sock" ${display:+DISPLAY=$display} \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} "$@"
}
user_env() { (user_exec "$@"); }
started=
user_start() {
    local log=$1
    shift
    user_exec "$@" >"$log" 2>&1 &
    started=$!
    pids+=("$started")
}

display=
user_start "$work/sway.log" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf"

# wait_until SECONDS COMMAND...: polls the command until it succeeds, or fails at the deadline.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}
sway_answers() { user_env swaymsg -t get_version >/dev/null 2>&1; }
if ! wait_until 30 sway_answers; then
    tail -n 20 "$work/sway.log"
    skip "sway could not start here (its log is above)"
fi
has_display() { [ -s "$work/run/display" ]; }
wait_until 30 has_display || skip "sway started no Xwayland"
display=$(cat "$work/run/display")

tree() { user_env swaymsg -t get_tree; }
# The view of a window by its title: "x y width height focused urgent xid".
view() {
    tree | jq -r --arg name "$1" '[.. | objects | select(.pid? != null and .name == $name)]
        | first | select(. != null) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height) \(.focused) \(.urgent) \(.window // 0)"'
}
shows() { [ -n "$(view "$1")" ]; }
gone() { ! shows "$1"; }

# Pictures of a rectangle of the desktop. inside.png (white inside, black outside, one pixel for
# each of the window's) tells where the window should be seen, each of its pixels a block of the
# output's scale; counts what the picture gets wrong: the desktop's magenta inside, anything
# else outside.
wrong_pixels() {
    local shot=$1
    local inside=$work/inside-at-scale.png
    convert "$2" -filter point -resize "$((scale * 100))%" "$inside"
    convert "$shot" -alpha off \( +clone -fill '#ff00ff' -colorize 100 \) \
        -compose difference -composite -colorspace gray -threshold 0 "$work/differs.png"
    local outside_painted inside_missing
    outside_painted=$(convert "$work/differs.png" \( "$inside" -negate \) -compose multiply \
        -composite -format '%[fx:round(mean*w*h)]' info:)
    inside_missing=$(convert \( "$work/differs.png" -negate \) "$inside" -compose multiply \
        -composite -format '%[fx:round(mean*w*h)]' info:)
    echo "$outside_painted $inside_missing"
}

# shape_is_seen TITLE INSIDE.png: the window's rectangle on the desktop shows it where inside is
# white and the desktop where it is black, once the compositor has drawn it.
shape_is_seen() {
    local title=$1 inside=$2 x y w h rest counts
    read -r x y w h rest <<<"$(view "$title")"
    user_env grim -g "$x,$y ${w}x$h" - >"$work/shots/window.png" || return 1
    counts=$(wrong_pixels "$work/shots/window.png" "$inside")
    echo "$counts" >"$work/counts"
    [ "$counts" = "0 0" ]
}

# The fake game that the chat tool attaches to: the user's own, living as long as its input.
start_game() {
    mkfifo "$work/game.in"
    user_exec "$work/bin/fake_chatgame" <"$work/game.in" >"$work/game.out" &
    pids+=($!)
    exec 7>"$work/game.in"
    is_ready() { grep -q ready "$work/game.out"; }
    wait_until 10 is_ready || { echo "the fake game did not start"; exit 1; }
}

# Both windows at the test's scale: the inside of the mask, and the mask file made from it.
make_mask() {
    convert -size 137x64 xc:black -fill white -draw "rectangle 4,2 132,61" \
        -fill black -draw "rectangle 4,2 29,19" -draw "rectangle 60,40 75,63" "$work/inside.png"
    convert "$work/inside.png" -negate -type truecolor "BMP3:$work/tool/mainmask.bmp"
    chmod a+r "$work/tool/mainmask.bmp"
}

check_mask() {
    local platform=$1
    start_game
    # Without a mask: the whole rectangle is the window's, as before.
    convert -size 137x64 xc:white "$work/all.png"
    user_start "$work/tool.log" QT_QPA_PLATFORM="$platform" "$work/tool/glimmerchat"
    local tool=$started
    wait_until 30 shows Glimmer || { cat "$work/tool.log"; echo "the chat tool showed no window"; exit 1; }
    if ! wait_until 10 shape_is_seen Glimmer "$work/all.png"; then
        cp "$work/shots/window.png" "$build/tests/desktop/$case_name-plain.png"
        echo "without a mask, wrong pixels (cut but painted, inside but not painted): $(cat "$work/counts")"
        exit 1
    fi
    kill "$tool"
    wait "$tool" 2>/dev/null || true
    wait_until 10 gone Glimmer || { echo "the chat tool's window stayed"; exit 1; }

    # With the mask: the desktop shows where it cuts the window away.
    make_mask
    user_start "$work/tool.log" QT_QPA_PLATFORM="$platform" "$work/tool/glimmerchat"
    wait_until 30 shows Glimmer || { cat "$work/tool.log"; echo "the chat tool showed no window"; exit 1; }
    if ! wait_until 10 shape_is_seen Glimmer "$work/inside.png"; then
        cp "$work/shots/window.png" "$build/tests/desktop/$case_name.png"
        echo "with the mask, wrong pixels (cut but painted, inside but not painted): $(cat "$work/counts")"
        exit 1
    fi
    cp "$work/shots/window.png" "$build/tests/desktop/$case_name.png"
    echo "the mask cuts the chat tool's window as seen ($platform)"
}

# The launcher with a store of its own: no game, no list server to reach.
mkdir -p "$work/home/config/BGATE"
printf '[Settings]\nPrimaryListServer=127.255.255.254\nWinePrefix=%s\n' "$work/no-prefix" \
    >"$work/home/config/BGATE/BGATE.conf"
chown -R "$owner" "$work/home/config"

# view_field TITLE N: the Nth field of the window's view.
view_field() { view "$1" | cut -d' ' -f"$2"; }
in_front() { [ "$(view_field Brindlegate 5)" = true ] || [ "$(view_field Brindlegate 6)" = true ]; }
behind() { [ "$(view_field Brindlegate 5)" = false ]; }

# A second launcher, started as a desktop starts a program (with the token in its environment),
# brings the first forward, which asks the compositor with the token.
check_activation() {
    local platform=$1
    user_start "$work/first.log" QT_QPA_PLATFORM="$platform" BGATE_UNATTENDED=no "$work/bin/bgate"
    wait_until 30 shows Brindlegate || { cat "$work/first.log"; echo "the launcher showed no window"; exit 1; }
    # Another window takes the focus.
    user_start /dev/null xev -name other -geometry 200x100
    wait_until 30 behind || { echo "the launcher kept the focus from a new window"; exit 1; }

    local second_env=()
    if [ "$platform" = wayland ]; then
        [ -x "$work/bin/xdg_activation_token" ] ||
            skip "no Wayland client library to build the launcher's token tool with (libwayland-dev)"
        local token
        token=$(user_env "$work/bin/xdg_activation_token" bgate)
        second_env=(XDG_ACTIVATION_TOKEN="$token")
    else
        second_env=(DESKTOP_STARTUP_ID="dock-$$-test_TIME$SECONDS")
    fi
    local status=0
    user_env QT_QPA_PLATFORM="$platform" BGATE_UNATTENDED=no "${second_env[@]}" \
        "$work/bin/bgate" >"$work/second.log" 2>&1 || status=$?
    grep -q "Another instance of BGATE is already running" "$work/second.log" ||
        { cat "$work/second.log"; echo "the second launcher said nothing of the first"; exit 1; }
    ((status == 0)) || { cat "$work/second.log"; echo "the second launcher ended with $status"; exit 1; }
    if ! wait_until 15 in_front; then
        tree >"$build/tests/desktop/$case_name-tree.json"
        echo "the first launcher is neither focused nor urgent: $(view Brindlegate)"
        exit 1
    fi
    if [ "$platform" = xcb ]; then
        # The window took over the second start, so the desktop ties the start to it.
        local xid
        xid=$(view_field Brindlegate 7)
        user_env xprop -id "$xid" _NET_STARTUP_ID | grep -qF "\"${second_env[0]#DESKTOP_STARTUP_ID=}\"" ||
            { user_env xprop -id "$xid" _NET_STARTUP_ID; echo "the window has not the second start's id"; exit 1; }
    fi
    echo "the first launcher came forward with the second's token ($platform): $(view Brindlegate)"
}

# sidebar_is_drawing X Y: the side bar of the launcher's window at X, Y shows the @2x drawing,
# pixel for pixel.
sidebar_is_drawing() {
    user_env grim -g "$(($1 + 9)),$(($2 + 9)) 121x228" - >"$work/shots/sidebar.png" || return 1
    local differ
    differ=$(compare -metric AE "$work/shots/sidebar.png" "$pictures/sidebar-main@2x.png" null: 2>&1) || true
    echo "$differ" >"$work/counts"
    [ "$differ" = 0 ]
}

check_sidebar() {
    user_start "$work/first.log" QT_QPA_PLATFORM=wayland BGATE_UNATTENDED=no "$work/bin/bgate"
    wait_until 30 shows Brindlegate || { cat "$work/first.log"; echo "the launcher showed no window"; exit 1; }
    local x y rest
    read -r x y rest <<<"$(view Brindlegate)"
    if ! wait_until 10 sidebar_is_drawing "$x" "$y"; then
        cp "$work/shots/sidebar.png" "$build/tests/desktop/$case_name.png"
        echo "the side bar is not its @2x drawing: $(cat "$work/counts") pixels differ"
        exit 1
    fi
    echo "the side bar shows its @2x drawing at scale 2"
}

case $case_name in
sidebar-wayland-scale2) check_sidebar ;;
mask-wayland) check_mask wayland ;;
mask-xwayland) check_mask xcb ;;
mask-wayland-scale2) check_mask wayland ;;
activation-wayland) check_activation wayland ;;
activation-x11) check_activation xcb ;;
*)
    echo "no such case: $case_name"
    exit 2
    ;;
esac
