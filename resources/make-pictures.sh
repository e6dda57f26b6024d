#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick. The results are committed;
# run again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons pictures
icon() {  # size
  local s=$1 r=$(( $1 / 6 )) m=$(( $1 / 16 ))
  convert -size ${s}x${s} xc:none \
    \( -size ${s}x${s} gradient:'#1e88e5'-'#00897b' \) \
    \( -size ${s}x${s} xc:none -fill white -draw "roundrectangle $m,$m $((s-m-1)),$((s-m-1)) $r,$r" \) \
    -compose over -delete 0 -compose DstIn -composite \
    -fill white -draw "polygon $((s*38/100)),$((s*28/100)) $((s*38/100)),$((s*72/100)) $((s*74/100)),$((s/2))" \
    -fill none -stroke '#ffffffaa' -strokewidth $(( s/40 > 0 ? s/40 : 1 )) \
    -draw "circle $((s/2)),$((s/2)) $((s/2)),$((s*17/100))" \
    PNG32:icons/quorvi-$s.png
}
for s in 256 128 48 32 16; do icon $s; done
convert icons/quorvi-256.png icons/quorvi-256.png icons/quorvi-128.png icons/quorvi-48.png \
  icons/quorvi-32.png icons/quorvi-16.png icons/quorvi.ico

# Backdrop of the video area while nothing plays.
convert -size 608x344 gradient:'#101828'-'#1f3a5f' \
  -fill '#ffffff18' -draw "circle 304,172 304,40" \
  -fill '#ffffff30' -draw "polygon 270,120 270,224 360,172" \
  -fill '#ffffffc0' -font DejaVu-Sans-Bold -pointsize 28 -gravity south -annotate +0+30 'QUORVI' \
  PNG24:pictures/backdrop.png

button() {  # name w h draw
  convert -size $2x$3 gradient:'#f4f6f8'-'#c9d3dd' -fill '#2d4f73' -draw "$4" \
    -fill none -stroke '#7f93a8' -draw "roundrectangle 0,0 $(($2-1)),$(($3-1)) 4,4" PNG24:pictures/$1.png
}
button play 65 40 "polygon 26,10 26,30 42,20"
button pause 65 40 "rectangle 24,11 29,29 rectangle 36,11 41,29"
button stop 30 30 "rectangle 9,9 20,20"
