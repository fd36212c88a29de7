#!/usr/bin/env bash
# Long runs of both programs beside the fake peers, to see whether anything grows without
# levelling off (not part of CI; minutes to hours):
#   bench/soak/soak.sh [--build DIR] [--tool-minutes M] [--fetches N] [--sample-seconds S]
#                      [--type-at-tool]
# The chat tool runs M minutes switched on and M switched off beside the fake game, whose line
# changes about once a second; the launcher fetches the list N times from the fake list server
# (its refresh button clicked on an X display of the run's own). For each run it prints the
# resident memory, threads and descriptors at the start, middle and end, with the slope over
# the whole run and over its second half; for the tool switched off, how many checks found the
# line decorated (with --type-at-tool the words are also typed at the tool, whose list the last
# click left with the keyboard, as by a player who forgot to click back into the game). Where
# it may, the run has PID and network namespaces of its own, so that the tool meets no other
# game and the list server no other run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build tool_minutes=5 fetches=5000 every=10 typed_at_tool=no
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --tool-minutes) tool_minutes=$2; shift 2 ;;
    --fetches) fetches=$2; shift 2 ;;
    --sample-seconds) every=$2; shift 2 ;;
    --type-at-tool) typed_at_tool=yes; shift ;;
    *) echo "usage: $0 [--build DIR] [--tool-minutes M] [--fetches N] [--sample-seconds S]" \
           "[--type-at-tool]" >&2
       exit 2 ;;
    esac
done

if [ -z "${BGATE_SOAK_INSIDE:-}" ]; then
    export BGATE_SOAK_INSIDE=1
    for how in "" "--user --map-root-user"; do
        # shellcheck disable=SC2086
        if unshare $how --pid --fork --mount-proc --net --kill-child true 2>/dev/null; then
            # shellcheck disable=SC2086
            exec unshare $how --pid --fork --mount-proc --net --kill-child \
                bash "$0" --build "$build" --tool-minutes "$tool_minutes" --fetches "$fetches" \
                --sample-seconds "$every" $([ "$typed_at_tool" = yes ] && echo --type-at-tool)
        fi
    done
    echo "no namespaces of its own here: the run shares processes and loopback" >&2
fi
ip link set lo up 2>/dev/null || true

for program in chattool/glimmerchat launcher/bgate tests/fakes/chatgame/fake_chatgame \
    tests/fakes/listserver/fake_listserver; do
    [ -x "$build/$program" ] || { echo "no $build/$program: build first" >&2; exit 2; }
done
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/run"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY BGATE_UNATTENDED
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY

# One line per sample: x (seconds or fetches), resident kB, threads, descriptors.
sample() { # pid x
    local rss threads fds
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$1/status")
    fds=$(find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l)
    echo "$2 $rss $threads $fds"
}

# The trend of one column of a sample file: start, middle, end, slope (per `per` of x) over
# the whole run and over its second half.
trend() { # file column name per unit
    awk -v c="$2" -v name="$3" -v per="$4" -v unit="$5" '
        { x[NR] = $1; y[NR] = $c }
        function slope(from, to,   i, n, sx, sy, sxx, sxy) {
            n = to - from + 1; if (n < 2) return 0
            for (i = from; i <= to; i++) { sx += x[i]; sy += y[i]; sxx += x[i] * x[i]; sxy += x[i] * y[i] }
            return (n * sxx - sx * sx) ? (n * sxy - sx * sy) / (n * sxx - sx * sx) * per : 0
        }
        END {
            m = int((NR + 1) / 2)
            printf "  %-12s start %8s  middle %8s  end %8s  slope %+9.2f/%s  second half %+9.2f/%s\n",
                name, y[1], y[m], y[NR], slope(1, NR), unit, slope(m, NR), unit
        }' "$1"
}

report() { # file per unit
    echo "  samples: $(wc -l <"$1")"
    trend "$1" 2 "RSS (kB)" "$2" "$3"
    trend "$1" 3 "threads" "$2" "$3"
    trend "$1" 4 "descriptors" "$2" "$3"
}

window_of() { # pid title
    xdotool search --sync --onlyvisible --pid "$1" --name "^$2\$" | head -n 1
}

click() { # window x y
    xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# ---- The chat tool beside the fake game

coproc GAME { exec "$build/tests/fakes/chatgame/fake_chatgame"; }
pids+=("$GAME_PID")
read -r _ _ <&"${GAME[0]}"
game() { # command: its answer
    echo "$1" >&"${GAME[1]}"
    local answer
    read -r answer <&"${GAME[0]}"
    echo "$answer"
}
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
words=(asot hello rabbit jazz carrot spaz lori devan bunny turtle "see you")

"$build/chattool/glimmerchat" 2>"$work/tool.err" &
tool=$!
pids+=("$tool")
tool_window=$(window_of "$tool" Glimmer)

soak_tool() { # label row-y
    local label=$1 end=$((SECONDS + tool_minutes * 60)) start=$SECONDS next=$SECONDS
    local checks=0 decorated=0 word answer file=$work/tool-$1.samples
    click "$tool_window" 50 "$2"
    : >"$file"
    while [ $SECONDS -lt "$end" ]; do
        word=${words[RANDOM % ${#words[@]}]}
        [ "$(game "put 0 $(hex "$word")00")" = ok ]
        # The player types the line at the tool, which the last click left with the keyboard.
        [ "$typed_at_tool" = yes ] && xdotool type --delay 250 "$word"
        sleep 1
        answer=$(game "get 0 $(( ${#word} + 1 ))")
        checks=$((checks + 1))
        [ "$answer" = "$(hex "$word")00" ] || decorated=$((decorated + 1))
        if [ $SECONDS -ge "$next" ]; then
            sample "$tool" $((SECONDS - start)) >>"$file"
            next=$((SECONDS + every))
        fi
    done
    echo "chat tool switched $label, $tool_minutes min, per minute:"
    echo "  checks that found the line decorated: $decorated of $checks"
    report "$file" 60 min
}
soak_tool on 30
soak_tool off 44
kill "$tool"; wait "$tool" 2>/dev/null || true

# ---- The launcher through many list fetches

{
    for i in $(seq 40); do
        printf '192.0.2.%d:10052 public ctf 1.23   3 [2/8] Soak server %d\r\n' "$i" "$i"
    done
} >"$work/list.txt"
"$build/tests/fakes/listserver/fake_listserver" --address 127.0.0.5 --list "$work/list.txt" \
    >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'list server on' "$work/server.log" && break; sleep 0.1; done
mkdir -p "$work/config/BGATE"
printf '[Settings]\nPrimaryListServer=127.0.0.5\nWinePrefix=%s/no-prefix\nGameDirectory=%s\n' \
    "$work" "$work" >"$work/config/BGATE/BGATE.conf"
"$build/launcher/bgate" 2>"$work/bgate.err" &
launcher=$!
pids+=("$launcher")
launcher_window=$(window_of "$launcher" Brindlegate)
fetched() { grep -c 'list asked for' "$work/server.log" || true; }
click "$launcher_window" 160 144 # Connect to an existing server
xdotool key Return                # Next: the connect page fetches the list
file=$work/launcher.samples
: >"$file"
xdotool mousemove --sync --window "$launcher_window" 448 21 # the refresh button
while [ "$(fetched)" -lt "$fetches" ]; do
    xdotool click --repeat 50 --delay 100 1
    sleep 0.5 # the last fetch of the batch ends
    sample "$launcher" "$(fetched)" >>"$file"
done
echo "launcher, $(fetched) list fetches, per 1000 fetches:"
report "$file" 1000 "1k fetches"
xdotool key alt+c
wait "$launcher" && echo "  ended with code 0 on Cancel"
