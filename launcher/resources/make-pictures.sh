#!/bin/bash
# Draws every picture of the launcher with ImageMagick 6 into pictures/, each at its size and
# again at twice it (<name>@2x.png, which Qt picks on a screen of scale 2): the same drawing with
# every length doubled, never a 1x picture blown up. The PNG files are committed, so the build
# never needs ImageMagick; run this again (from anywhere) after changing a drawing. Output is
# byte-for-byte reproducible.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
out="$here/pictures"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The side bar shows the version as the windows do ("v3.3"), from the CMake project's number.
version=$(sed -n 's/^project(bgate VERSION \([0-9]*\)\.\([0-9]*\).*/\1.\2/p' "$here/../../CMakeLists.txt")
[ -n "$version" ] || { echo "no project(bgate VERSION ...) in CMakeLists.txt" >&2; exit 1; }

FONT=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
[ -f "$FONT" ] || { echo "missing font $FONT (Debian package fonts-liberation)" >&2; exit 1; }
command -v convert >/dev/null || { echo "missing convert (Debian package imagemagick)" >&2; exit 1; }

# No time stamps or other varying chunks in the files, so reruns give identical bytes.
PNGOPTS=(-strip -define png:exclude-chunks=date,time,tIME -define png:compression-level=9)

# The scale a pass draws at: 1, then 2. Every length below goes through these.
S=1
# D <drawing>: the drawing primitives at the pass's scale (strokes grow with them).
D() { printf 'scale %s,%s %s' "$S" "$S" "$*"; }
# N <number>: a length at the pass's scale; Z <w> <h>: a size; G <x> <y>: an offset.
N() { echo $(($1 * S)); }
Z() { echo "$(($1 * S))x$(($2 * S))"; }
G() { printf '%+d%+d' $(($1 * S)) $(($2 * S)); }

# save <input image> <name> [extra convert options]: writes pictures/<name> as 8-bit RGBA, as
# <name without .png>@2x.png in the pass at scale 2.
save() {
    local src=$1 name=$2
    shift 2
    ((S == 1)) || name=${name%.png}@${S}x.png
    convert "$src" "$@" -depth 8 "${PNGOPTS[@]}" "PNG32:$out/$name"
}

# star_points cx cy outer inner spikes [rotation in degrees]: polygon points of a star.
star_points() {
    awk -v cx="$1" -v cy="$2" -v ro="$3" -v ri="$4" -v n="$5" -v rot="${6:-0}" 'BEGIN {
        pi = atan2(0, -1)
        for (i = 0; i < 2 * n; i++) {
            r = (i % 2 == 0) ? ro : ri
            a = (rot - 90 + i * 180 / n) * pi / 180
            printf "%.2f,%.2f ", cx + r * cos(a), cy + r * sin(a)
        }
    }'
}

# poly_points cx cy radius corners [rotation in degrees]: a regular polygon.
poly_points() {
    awk -v cx="$1" -v cy="$2" -v r="$3" -v n="$4" -v rot="${5:-0}" 'BEGIN {
        pi = atan2(0, -1)
        for (i = 0; i < n; i++) {
            a = (rot + i * 360 / n) * pi / 180
            printf "%.2f,%.2f ", cx + r * cos(a), cy + r * sin(a)
        }
    }'
}

# outline <in> <out> <radius> <colour>: puts a solid rim of the colour round the shape.
outline() {
    convert "$1" \( +clone -alpha extract -morphology Dilate "Disk:$(N "$3")" \
        -background "$4" -alpha shape \) +swap -compose Over -composite "$2"
}

# ---------------------------------------------------------------------------------------
# Mode symbols, 100 x 100 on transparent ground; used big on the side bars and small on
# the mode buttons.

# mode_symbol <mode> <rim colour> <drawing options>: draws sym-<mode>.png with its rim.
mode_symbol() {
    local mode=$1 rim=$2
    shift 2
    convert -size "$(Z 100 100)" xc:none "$@" "$tmp/sym-$mode-raw.png"
    outline "$tmp/sym-$mode-raw.png" "$tmp/sym-$mode.png" 3 "$rim"
}

# Race: a chequered flag waving from a pole, with speed lines behind it.
sym_race() {
    local squares="" x y
    for ((y = 0; y < 5; y++)); do
        for ((x = 0; x < 7; x++)); do
            if (((x + y) % 2 == 0)); then
                squares+="rectangle $((x * 10)),$((y * 10)) $((x * 10 + 9)),$((y * 10 + 9)) "
            fi
        done
    done
    convert -size "$(Z 70 50)" xc:white -fill '#151515' -draw "$(D "$squares")" \
        -background none -wave "$(N 5)x$(N 70)" "$tmp/flagcloth.png"
    mode_symbol race '#2a1a08' \
        -stroke '#ffffff' -strokewidth 5 \
        -draw "$(D "stroke-linecap round stroke-linejoin round line 4,30 20,30 line 2,44 22,44 line 8,58 22,58")" \
        -stroke none -fill '#5a3a1e' -draw "$(D "roundrectangle 24,10 30,96 3,3")" \
        -fill '#f2c94c' -draw "$(D "circle 27,10 27,5")" \
        "$tmp/flagcloth.png" -geometry "$(G 30 14)" -compose Over -composite
}

# Cooperative: two figures holding hands high.
sym_coop() {
    mode_symbol coop '#0d3320' \
        -stroke '#ffd23f' -strokewidth 9 -fill none \
        -draw "$(D "stroke-linecap round stroke-linejoin round line 26,52 46,30")" \
        -draw "$(D "stroke-linecap round line 14,92 18,74 line 30,92 26,74")" \
        -stroke '#4fc3f7' \
        -draw "$(D "stroke-linecap round stroke-linejoin round line 74,52 54,30")" \
        -draw "$(D "stroke-linecap round line 70,92 74,74 line 86,92 82,74")" \
        -stroke none -fill '#ffd23f' -draw "$(D "roundrectangle 10,44 34,80 9,9")" \
        -draw "$(D "circle 22,30 22,18")" \
        -fill '#4fc3f7' -draw "$(D "roundrectangle 66,44 90,80 9,9")" \
        -draw "$(D "circle 78,30 78,18")" \
        -fill '#ffffff' -draw "$(D "circle 50,28 50,21")" \
        -fill '#ff5d8f' -draw "$(D "stroke-linejoin round polygon 50,14 54,7 59,8 60,13 50,21 40,13 41,8 46,7")"
}

# Battle: two crossed blasters over a star burst.
sym_battle() {
    convert -size "$(Z 84 34)" xc:none -stroke none \
        -fill '#2c3850' -draw "$(D "stroke-linejoin round polygon 10,12 24,12 18,33 4,33")" \
        -fill '#4a6088' -draw "$(D "roundrectangle 2,2 56,16 6,6")" \
        -fill '#9fb6d8' -draw "$(D "rectangle 6,4 50,7")" \
        -fill '#34466a' -draw "$(D "rectangle 54,5 74,13")" \
        -fill '#46e0ff' -draw "$(D "roundrectangle 72,3 82,15 3,3")" \
        -fill '#ff4d4d' -draw "$(D "rectangle 30,6 46,12")" \
        "$tmp/blaster.png"
    convert "$tmp/blaster.png" -background none -rotate -40 "$tmp/blaster-a.png"
    convert "$tmp/blaster.png" -flop -background none -rotate 40 "$tmp/blaster-b.png"
    mode_symbol battle '#3a0808' \
        -fill '#ffe14d' -stroke '#ff8c1a' -strokewidth 3 \
        -draw "$(D "stroke-linejoin round polygon $(star_points 50 50 48 24 10)")" \
        -stroke none -fill '#fff7c2' -draw "$(D "stroke-linejoin round polygon $(star_points 50 50 24 14 10 18)")" \
        "$tmp/blaster-a.png" -gravity center -geometry "$(G -4 2)" -compose Over -composite \
        "$tmp/blaster-b.png" -gravity center -geometry "$(G 4 2)" -compose Over -composite
}

# Capture The Flag: a red and a blue flag on crossed poles.
sym_ctf() {
    mode_symbol ctf '#111133' -stroke none \
        -fill '#6b4a2a' -draw "$(D "stroke-linejoin round polygon 20,96 26,96 56,8 50,8")" \
        -fill '#6b4a2a' -draw "$(D "stroke-linejoin round polygon 74,96 80,96 50,8 44,8")" \
        -fill '#e8332e' -stroke '#ffffff' -strokewidth 3 \
        -draw "$(D "stroke-linejoin round polygon 51,12 15,18 22,30 10,42 43,36")" \
        -fill '#2f6fe8' -draw "$(D "stroke-linejoin round polygon 49,12 85,18 78,30 90,42 57,36")" \
        -stroke none -fill '#f2c94c' -draw "$(D "circle 50,8 50,3")"
}

# Treasure Hunt: an open chest with gems.
sym_treasure() {
    mode_symbol treasure '#2a1404' -stroke none \
        -fill '#7a4a1c' -draw "$(D "stroke-linejoin round polygon 14,44 86,44 80,24 20,24")" \
        -fill '#3b2008' -draw "$(D "stroke-linejoin round polygon 18,44 82,44 78,36 22,36")" \
        -fill '#46e0ff' -stroke '#0b6c8a' -strokewidth 2 \
        -draw "$(D "stroke-linejoin round polygon 30,44 38,30 46,30 52,44 41,54")" \
        -fill '#ff4d7a' -stroke '#8a0b2c' -draw "$(D "stroke-linejoin round polygon 48,44 56,26 66,26 72,44 60,56")" \
        -fill '#5ef27a' -stroke '#0b6a22' -draw "$(D "stroke-linejoin round polygon 66,44 72,34 80,36 80,46 72,50")" \
        -fill '#ffd23f' -stroke '#a8740b' -draw "$(D "circle 24,42 24,36")" \
        -stroke none -fill '#9a5b22' -draw "$(D "roundrectangle 12,46 88,90 5,5")" \
        -fill '#f2c94c' -draw "$(D "rectangle 12,46 88,52 rectangle 22,46 28,90 rectangle 72,46 78,90")" \
        -fill '#f2c94c' -draw "$(D "roundrectangle 42,56 58,74 3,3")" \
        -fill '#3b2008' -draw "$(D "circle 50,63 50,60 rectangle 49,63 51,70")" \
        -fill '#ffffff' -draw "$(D "stroke-linejoin round polygon $(star_points 86 16 11 3 4)")" \
        -draw "$(D "stroke-linejoin round polygon $(star_points 16 14 7 2 4)")"
}

# ---------------------------------------------------------------------------------------
# The gate: a stone arch round a swirling green portal, 256 x 256 on transparent ground.
gate_emblem() {
    # The opening and the whole arch as masks.
    convert -size "$(Z 256 256)" xc:black -fill white \
        -draw "$(D "rectangle 28,112 228,244 circle 128,112 128,12")" "$tmp/gate-outer.png"
    convert -size "$(Z 256 256)" xc:black -fill white \
        -draw "$(D "rectangle 72,112 184,236 circle 128,112 128,56")" "$tmp/gate-inner.png"
    convert "$tmp/gate-outer.png" "$tmp/gate-inner.png" -compose Minus_Src -composite \
        "$tmp/gate-ring.png"
    # Stone: a purple-grey gradient cut by joints into blocks.
    convert -size "$(Z 256 256)" gradient:'#b7a8d6'-'#5a4b7d' \
        -stroke '#3a2f55' -strokewidth 3 -fill none \
        -draw "$(D "stroke-linecap round stroke-linejoin round line 28,150 72,150 line 28,190 72,190 line 184,150 228,150 line 184,190 228,190")" \
        -draw "$(D "stroke-linecap round stroke-linejoin round line 36,84 75,98 line 220,84 181,98 line 82,28 100,64 line 174,28 156,64")" \
        -stroke none -fill '#e6dcff' -draw "$(D "stroke-linejoin round polygon 112,14 144,14 140,58 116,58")" \
        -fill '#46e0ff' -draw "$(D "circle 128,34 128,26")" \
        "$tmp/gate-ring.png" -alpha off -compose CopyOpacity -composite "$tmp/gate-stone.png"
    # Portal: a four-armed spiral of greens, bright at its heart.
    local i="(i / $S)" j="(j / $S)"
    convert -size "$(Z 256 256)" xc:black \
        -fx "0.5 + 0.5 * sin(4 * atan2($j - 150, $i - 128) + hypot($i - 128, $j - 150) / 7)" \
        \( -size 1x256 gradient:'#d8ff9a'-'#06502a' \) -clut \
        \( -size "$(Z 256 256)" radial-gradient:'#ffffff'-'#000000' -level 62%,100% \
        -roll "$(G 0 22)" \) -compose Screen -composite \
        "$tmp/gate-inner.png" -alpha off -compose CopyOpacity -composite "$tmp/gate-portal.png"
    convert -size "$(Z 256 256)" xc:none \
        "$tmp/gate-portal.png" -compose Over -composite \
        "$tmp/gate-stone.png" -compose Over -composite \
        -fill '#3a2f55' -draw "$(D "roundrectangle 16,236 240,252 6,6")" \
        "$tmp/gate-raw.png"
    outline "$tmp/gate-raw.png" "$tmp/gate.png" 4 '#1c1433'
}

# ---------------------------------------------------------------------------------------
# Side bars, 121 x 228: gradient ground, soft glow, a few stars, the symbol and the name.

# sidebar_ground <out> <ground: an ImageMagick input such as gradient:a-b> <glow colour>
sidebar_ground() {
    convert -size "$(Z 121 228)" "$2" \
        \( -size "$(Z 150 150)" radial-gradient:"$3"-none \) -geometry "$(G -15 8)" -compose Over -composite \
        -fill 'rgba(255,255,255,0.75)' \
        -draw "$(D "circle 14,16 14,17.5 circle 104,28 104,29.5 circle 96,150 96,151 circle 12,132 12,133")" \
        -draw "$(D "circle 62,8 62,9 circle 110,96 110,97 circle 8,70 8,71")" \
        -fill 'rgba(0,0,0,0.35)' -draw "$(D "roundrectangle 6,170 114,221 9,9")" \
        -fill none -stroke 'rgba(255,255,255,0.55)' -strokewidth 2 \
        -draw "$(D "roundrectangle 2,2 118,225 9,9")" \
        "$1"
}

# name_text <in/out> <pointsize> <y offset from the band's centre> <text>
name_text() {
    convert "$1" -font "$FONT" -pointsize "$(N "$2")" -gravity center \
        -stroke '#000000' -strokewidth "$(N 4)" -fill '#000000' -annotate "$(G 0 "$3")" "$4" \
        -stroke none -fill '#ffffff' -annotate "$(G 0 "$3")" "$4" "$1"
}

# sidebar <name> <ground> <glow> <symbol> <text line> [<second line>]
sidebar() {
    local name=$1 sym=$4 line1=$5 line2=${6:-}
    sidebar_ground "$tmp/sb-$name.png" "$2" "$3"
    convert "$tmp/sb-$name.png" "$sym" -geometry "$(G 10 44)" -compose Over -composite \
        "$tmp/sb-$name.png"
    if [ -z "$line2" ]; then
        # The band spans y 170..221, centre 195.5; the image centre is 114.
        local size=20
        [ ${#line1} -gt 8 ] && size=16
        name_text "$tmp/sb-$name.png" "$size" 82 "$line1"
    else
        name_text "$tmp/sb-$name.png" 16 72 "$line1"
        name_text "$tmp/sb-$name.png" 16 92 "$line2"
    fi
    save "$tmp/sb-$name.png" "sidebar-$name.png" -alpha off
}

# The mode button pictures: the symbol shrunk onto a 48 x 48 transparent square.
mode_button() {
    convert -size "$(Z 48 48)" xc:none \( "$1" -resize "$(Z 46 46)" \) -gravity center \
        -compose Over -composite "$tmp/mode.png"
    save "$tmp/mode.png" "mode-$2.png"
}

# Small button pictures: drawn at 64 x 64 and shrunk to 16 x 16, so edges stay smooth.
# small <drawing 64 x 64> <name>
small() {
    save "$1" "$2" -resize "$(Z 16 16)"
}

# draw_pictures: every picture of the pass's scale.
draw_pictures() {
    sym_race
    sym_coop
    sym_battle
    sym_ctf
    sym_treasure
    gate_emblem

    for m in race coop battle ctf treasure; do
        mode_button "$tmp/sym-$m.png" "$m"
    done

    sidebar race 'gradient:#ff8a1a-#ffd84d' 'rgba(255,255,255,0.6)' "$tmp/sym-race.png" "Race"
    sidebar coop 'gradient:#0f7a3a-#7ed957' 'rgba(220,255,180,0.6)' "$tmp/sym-coop.png" "Cooperative"
    sidebar battle 'gradient:#3a0410-#e0262f' 'rgba(255,170,60,0.55)' "$tmp/sym-battle.png" "Battle"
    sidebar treasure 'gradient:#3b0f63-#b84ad6' 'rgba(255,215,90,0.55)' "$tmp/sym-treasure.png" \
        "Treasure" "Hunt"
    # Capture The Flag: red on one side, blue on the other.
    convert -size "$(Z 228 121)" gradient:'#c81e1e'-'#1e4ec8' -rotate -90 "$tmp/ctf-ground.png"
    sidebar ctf "$tmp/ctf-ground.png" 'rgba(255,255,255,0.45)' "$tmp/sym-ctf.png" "Capture" "The Flag"

    # The general side bar: the gate with the launcher's name and version.
    sidebar_ground "$tmp/sb-main.png" 'gradient:#141a5c-#0f8a8a' 'rgba(120,255,200,0.55)'
    convert "$tmp/sb-main.png" \( "$tmp/gate.png" -resize "$(Z 104 104)" \) -geometry "$(G 9 46)" \
        -compose Over -composite "$tmp/sb-main.png"
    name_text "$tmp/sb-main.png" 17 71 "Brindlegate"
    convert "$tmp/sb-main.png" -font "$FONT" -pointsize "$(N 14)" -gravity center \
        -stroke '#000000' -strokewidth "$(N 3)" -fill '#000000' -annotate "$(G 0 93)" "v$version" \
        -stroke none -fill '#b8ff6a' -annotate "$(G 0 93)" "v$version" "$tmp/sb-main.png"
    save "$tmp/sb-main.png" sidebar-main.png -alpha off

    # Public listing: a globe.
    convert -size "$(Z 64 64)" xc:none -fill '#2f8ae0' -stroke '#0d3b75' -strokewidth 5 \
        -draw "$(D "circle 32,32 32,5")" \
        -fill none -stroke '#d6eeff' -strokewidth 4 \
        -draw "$(D "ellipse 32,32 11,25 0,360")" \
        -draw "$(D "line 32,8 32,56 line 8,32 56,32 line 12,20 52,20 line 12,44 52,44")" \
        -fill none -stroke '#0d3b75' -strokewidth 5 -draw "$(D "circle 32,32 32,5")" \
        "$tmp/list.png"
    small "$tmp/list.png" list.png

    # Open a level file: a folder.
    convert -size "$(Z 64 64)" xc:none -stroke '#6b4300' -strokewidth 4 \
        -fill '#d8961a' -draw "$(D "stroke-linejoin round polygon 4,10 24,10 31,17 58,17 58,56 4,56")" \
        -fill '#ffd04d' -draw "$(D "stroke-linejoin round polygon 12,26 62,26 56,56 4,56")" \
        "$tmp/level.png"
    small "$tmp/level.png" level.png

    # Copy to the clipboard: two sheets, one over the other.
    convert -size "$(Z 64 64)" xc:none -stroke '#2d3a4e' -strokewidth 4 \
        -fill '#c9d4e3' -draw "$(D "rectangle 5,3 38,44")" \
        -fill '#ffffff' -draw "$(D "rectangle 24,18 58,60")" \
        -stroke '#5e7394' -draw "$(D "line 31,30 51,30 line 31,39 51,39 line 31,48 45,48")" \
        "$tmp/copy.png"
    small "$tmp/copy.png" copy.png

    # Refresh the server list: a circular arrow.
    convert -size "$(Z 64 64)" xc:none -fill none -stroke "#23a53f" -strokewidth 8 \
        -draw "$(D "ellipse 31,33 21,21 40,320")" \
        -stroke none -fill '#23a53f' -draw "$(D "polygon 56.7,7.6 33.7,26.8 56.7,31.0")" \
        "$tmp/refresh-raw.png"
    outline "$tmp/refresh-raw.png" "$tmp/refresh.png" 3 '#0b4a18'
    small "$tmp/refresh.png" refresh.png

    # Keep the launcher open: a pin.
    convert -size "$(Z 64 64)" xc:none -stroke none \
        -fill '#8a8f99' -draw "$(D "polygon 30,36 34,36 33,62 31,62")" \
        -fill '#e23b3b' -draw "$(D "roundrectangle 19,3 45,13 4,4")" \
        -draw "$(D "polygon 25,13 39,13 41,29 23,29")" \
        -draw "$(D "roundrectangle 13,28 51,38 4,4")" \
        -fill '#ff9a9a' -draw "$(D "rectangle 28,15 31,27")" \
        -virtual-pixel transparent -distort SRT "$(N 32),$(N 32) 0.95 35 $(N 32),$(N 32)" \
        "$tmp/pin-raw.png"
    outline "$tmp/pin-raw.png" "$tmp/keepopen.png" 3 '#4a0b0b'
    small "$tmp/keepopen.png" keepopen.png

    # Stop the server: a red stop sign, 32 x 32.
    convert -size "$(Z 128 128)" xc:none -stroke none \
        -fill '#5a0000' -draw "$(D "polygon $(poly_points 64 64 64 8 22.5)")" \
        -fill '#ffffff' -draw "$(D "polygon $(poly_points 64 64 58 8 22.5)")" \
        -fill '#d91e1e' -draw "$(D "polygon $(poly_points 64 64 50 8 22.5)")" \
        -font "${FONT/Sans-Bold/SansNarrow-Bold}" -pointsize "$(N 42)" -gravity center -fill '#ffffff' \
        -annotate "$(G 0 1)" "STOP" \
        "$tmp/stop.png"
    save "$tmp/stop.png" stop32.png -resize "$(Z 32 32)"

    # The listing window's icon: a list with a red cross.
    convert -size "$(Z 128 128)" xc:none -stroke '#2d3a4e' -strokewidth 6 \
        -fill '#ffffff' -draw "$(D "roundrectangle 12,6 92,118 8,8")" \
        -stroke none -fill '#2f8ae0' \
        -draw "$(D "circle 28,30 28,23 circle 28,56 28,49 circle 28,82 28,75")" \
        -stroke '#5e7394' -strokewidth 8 -draw "$(D "stroke-linecap round line 44,30 76,30 line 44,56 76,56 line 44,82 62,82")" \
        -stroke '#5a0000' -strokewidth 6 -fill '#e02424' -draw "$(D "circle 92,92 92,60")" \
        -stroke '#ffffff' -strokewidth 11 -draw "$(D "stroke-linecap round line 78,78 106,106 line 106,78 78,106")" \
        "$tmp/unlist.png"
    save "$tmp/unlist.png" unlist-32.png -resize "$(Z 32 32)"

    # The launcher's small icon, beside the listing window's on the About page.
    save "$tmp/gate.png" bgate-32.png -resize "$(Z 32 32)"

    # The chat tool: a sparkle over a speech bubble.
    convert -size "$(Z 256 256)" xc:none -stroke none -fill '#e8f4ff' \
        -draw "$(D "ellipse 116,150 100,74 0,360")" \
        -draw "$(D "stroke-linejoin round polygon 56,196 30,246 118,214")" \
        -fill '#2f6fe8' -draw "$(D "circle 72,152 72,138 circle 116,152 116,138 circle 160,152 160,138")" \
        "$tmp/bubble-raw.png"
    outline "$tmp/bubble-raw.png" "$tmp/bubble.png" 10 '#1c3a6b'
    convert -size "$(Z 256 256)" xc:none -stroke none \
        -fill '#ffd23f' -draw "$(D "polygon $(star_points 192 64 52 12 4)")" \
        -draw "$(D "polygon $(star_points 132 30 22 6 4)")" \
        -fill '#fff6c8' -draw "$(D "polygon $(star_points 192 64 23 5 4)")" \
        "$tmp/sparkle-raw.png"
    outline "$tmp/sparkle-raw.png" "$tmp/sparkle.png" 8 '#7a4a00'
    convert "$tmp/bubble.png" "$tmp/sparkle.png" -compose Over -composite "$tmp/glimmer.png"
}

draw_pictures
# The programs' icons, at the sizes desktops ask for: each drawn at 256 and shrunk.
save "$tmp/gate.png" bgate-256.png
save "$tmp/gate.png" bgate-128.png -resize 128x128
save "$tmp/gate.png" bgate-48.png -resize 48x48
save "$tmp/glimmer.png" glimmer-256.png
save "$tmp/glimmer.png" glimmer-32.png -resize 32x32

# The chat tool's own icon, the 64 pixel one's look (an orange star on black) at the large sizes,
# beside it in the tool's folder.
chat="$here/../../chattool/resources"
convert -size 256x256 xc:none -stroke none -fill black -draw "roundrectangle 8,8 247,247 40,40" \
    -fill '#ff8000' -draw "polygon $(star_points 128 128 98 22 4)" \
    -fill white -draw "circle 128,128 128,114" "$tmp/chat-icon.png"
convert "$tmp/chat-icon.png" -depth 8 "${PNGOPTS[@]}" "PNG32:$chat/glimmerchat-256.png"
convert "$tmp/chat-icon.png" -resize 128x128 -depth 8 "${PNGOPTS[@]}" "PNG32:$chat/glimmerchat-128.png"

# The Windows program's icon, for its resource file; outside the picture folder, so not in the
# Qt resources.
convert "$out/bgate-256.png" "$out/bgate-48.png" "$out/bgate-32.png" "$here/bgate.ico"

S=2
draw_pictures
