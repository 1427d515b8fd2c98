#!/usr/bin/env bash
# Takes the README's picture of the main window from the program itself: builds
# the editor, starts it on a virtual screen with a fresh settings and data
# folder, draws a few shapes with the mouse as a user would, and saves the
# screen as docs/screenshot.png.
#   bash scripts/screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

. scripts/packages.sh
install_missing "${build_packages[@]}" "${program_packages[@]}" xvfb xdotool imagemagick

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build/release --target quorvel >/dev/null

home=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run QUORVEL_PROGRAM_DIR=$home/program
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 & xvfb=$!
export DISPLAY=$display
sleep 1
build/release/app/quorvel >/dev/null 2>&1 & app=$!
sleep 3

# The tool palette runs down the left edge; the page sits in the middle.
tool() { xdotool mousemove 46 $((120 + 23 * ($1 - 1))) click 1; sleep 0.3; }
drag() { xdotool mousemove "$1" "$2" mousedown 1; sleep 0.1; xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); sleep 0.1; xdotool mousemove "$3" "$4"; sleep 0.1; xdotool mouseup 1; sleep 0.3; }
strip() { xdotool mousemove "$1" 799 click "$2"; sleep 0.3; }

# Each shape is drawn, picked with the arrow by its outline and coloured from
# the strip: a left click sets the fill, a right click (button 3) the pen.
tool 8;  drag 515 250 650 370; xdotool mousemove 900 700 click 1; sleep 0.3   # rectangle
xdotool mousemove 515 310 click 1; sleep 0.3; strip 213 1                       # yellow fill
tool 9;  drag 740 300 780 320                                                   # regular polygon
xdotool mousemove 780 320 click 1; sleep 0.3; strip 177 1                       # green fill
tool 10; drag 560 430 760 580                                                   # ellipse
xdotool mousemove 560 505 click 1; sleep 0.3; strip 249 1; strip 141 3          # blue fill, red pen
tool 3; for p in "520 640" "600 620" "680 660" "760 630"; do xdotool mousemove $p click 1; sleep 0.2; done
xdotool click 3; sleep 0.3                                                      # a polyline
xdotool mousemove 700 720; sleep 0.5
# The main window alone (the virtual screen has no window manager to frame it).
window=$(xdotool search --onlyvisible --name '^Quorvel' | head -1)
import -window "${window:-root}" "$out"
echo "saved $out"
