#!/usr/bin/env bash
# Makes every picture of docs/guide.md again from the shared data:
#   - pictures of the command line (tessara-cli draw / map / mismatch / simulate to PNG);
#   - screenshots of the windows, with the program running on a virtual X display (Xvfb),
#     driven by access keys and xdotool clicks (there is no window manager), each window
#     waited for by its title with a timeout, the commands that open one tried again.
#
# Usage: scripts/make-guide-pictures.sh [BUILD_DIR]      (default: build)
# Environment: TESSARA_DATA (default: ../shared/data beside the repository),
#              GUIDE_DISPLAY (default :11), KEEP_WORK=1 keeps the working folder,
#              GUIDE_TIMEOUT (seconds a window may take to appear, default 30).
#
# Work happens in a temporary folder (translations write next to their input, so the data
# are copied there first); only docs/guide/*.png are written in the repository. Running it
# twice gives the same pictures.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$here/$build ;; esac
data=${TESSARA_DATA:-$here/../shared/data}
display=${GUIDE_DISPLAY:-:11}
pictures=$here/docs/guide

fail() { echo "make-guide-pictures: $*" >&2; exit 1; }

for tool in Xvfb xdotool import convert identify zcat; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "'$tool' is missing (apt-get install xvfb xdotool imagemagick gzip)"
done
cli=$build/tessara-cli
gui=$build/tessara
[ -x "$cli" ] || fail "$cli not found: build first (make build, or give the build folder)"
[ -x "$gui" ] || fail "$gui not found: build first (make build, or give the build folder)"
[ -e "$build/tessara-cli-drawing.so" ] || fail "$build/tessara-cli-drawing.so not found: build the target tessara-cli-drawing"
[ -r "$data/modern/gisaid60.fasta" ] || fail "shared data not found in $data (set TESSARA_DATA)"
if [ -e "/tmp/.X${display#:}-lock" ]; then
    fail "display $display is in use (another X server); set GUIDE_DISPLAY to a free one"
fi

work=$(mktemp -d /tmp/tessara-guide.XXXXXX)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ "${KEEP_WORK:-0}" = 1 ]; then echo "working folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

mkdir -p "$pictures"
started=$(date +%s)

# Copies of the data: every translation writes beside its input.
cp "$data/modern/gisaid60.fasta" "$data/modern/gisaid60.csv" \
   "$data/modern/traits6.nex" "$work/"
zcat "$data/modern/sc2_800.fasta.gz" > "$work/sc2_800.fasta"
cp "$data/real/woodmouse_cytb_binary.rdf" "$data/sim/sim_small_collapsed.rdf" "$work/"
cp "$data/real/pdH1N1_HA.rdf" "$data/modern/sc2_800_metadata.tsv" "$work/"
mkdir "$work/gui"
cp "$data/modern/gisaid60.fasta" "$data/modern/gisaid60.csv" "$work/gui/"

# A picture is kept small: a PNG of at most 256 colours (undithered, so lines and text stay
# crisp), no metadata; about a third of the size of the full-colour file.
keep() { convert "$1" -strip +dither -colors 256 "PNG8:$pictures/$2"; }

run() { "$cli" "$@" >/dev/null 2>>"$work/cli.log" || fail "tessara-cli $* failed (see $work/cli.log)"; }

echo "command line pictures ..."
cd "$work"
run convert gisaid60.fasta
run mj gisaid60.rdf
run draw gisaid60.out -o cli-default.png --size 900x640
run draw gisaid60.out -o cli-traits.png --size 900x640 --traits gisaid60.csv
run draw gisaid60.out -o cli-full-names.png --size 1200x860 --traits gisaid60.csv --full-names
run draw gisaid60.out -o cli-plain.png --plain
for name in cli-default cli-traits cli-full-names cli-plain; do keep "$name.png" "$name.png"; done

run mj traits6.nex
run draw traits6.out -o traits6.png --size 640x440 --traits traits6.nex
keep traits6.png traits-nexus.png

run mj sc2_800.fasta
run draw sc2_800.out -o sc2-readable.png --size 1000x750
cp "$data/modern/sc2_800_metadata.tsv" "$work/"
run draw sc2_800.out -o sc2-country.png --size 1000x750 --traits sc2_800_metadata.tsv --key strain --column country
run draw sc2_800.out -o sc2-dates.png --size 1000x750 --traits sc2_800_metadata.tsv --column date --time
keep sc2-country.png sc2-country.png
keep sc2-dates.png sc2-dates.png
run draw sc2_800.out -o sc2-plain.png --plain
keep sc2-readable.png sc2-readable.png
keep sc2-plain.png sc2-plain.png
run sc sc2_800.rdf
run mj sc2_800.SCO -o sc2_800_sco.out
run draw sc2_800_sco.out -o sc2-contracted.png --size 800x600
keep sc2-contracted.png sc2-contracted.png

run rm woodmouse_cytb_binary.rdf
run draw woodmouse_cytb_binary.out -o rm.png --size 760x520
keep rm.png reduced-median.png
run mj sim_small_collapsed.rdf
run mp sim_small_collapsed.out
run draw sim_small_collapsed.out -o sim-mj.png --size 640x480
run draw sim_small_collapsed.sto -o sim-mp.png --size 640x480 --mp-network
convert sim-mj.png sim-mp.png +append sim-mj-mp.png
keep sim-mj-mp.png mj-and-mp.png

run mj pdH1N1_HA.rdf
run map pdH1N1_HA.out -o map-pdH1N1.png --size 1100x620
keep map-pdH1N1.png map-pdH1N1.png
run map sc2_800.out --traits sc2_800_metadata.tsv --lat latitude --lon longitude --column lineage \
    -o map-sc2-lineages.png --size 900x620
keep map-sc2-lineages.png map-sc2-lineages.png

run mismatch gisaid60.rdf -o mismatch.png
keep mismatch.png mismatch.png
run simulate -o sim.fsi --sequences 1000 --haplotypes 5 --generations 500 --seed 7 \
    --size-plot sim-size.png --tree sim-tree.png
convert sim-size.png sim-tree.png +append sim.png
keep sim.png simulation.png

echo "window pictures under Xvfb $display ..."
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start on $display (see $work/xvfb.log)"

# Windows are found by their titles; a loaded machine may take long to show one, and a click
# or key press that came before the window was ready may be lost, so waiting has a timeout
# (GUIDE_TIMEOUT seconds, default 30) and the commands that open a window are tried again.
timeout_s=${GUIDE_TIMEOUT:-30}
# True when a visible window with exactly this title exists within $2 seconds (default 3).
appears() {
    local seconds=${2:-3}
    if timeout "$seconds" xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null 2>&1; then
        sleep 0.4
        return 0
    fi
    return 1
}
# Fails unless the program still runs (a crash is told at once, not after every timeout).
alive() {
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null ||
        fail "tessara ended unexpectedly (see $work/tessara.log)"
}
# Waits until the window exists (up to the timeout); saves the screen and fails otherwise.
wait_window() {
    local waited=0
    while [ "$waited" -lt "$timeout_s" ]; do
        appears "$1" 5 && return 0
        alive
        waited=$((waited + 5))
    done
    import -window root "$work/failed.png"
    fail "window '$1' did not appear within ${timeout_s} s (screen saved as $work/failed.png)"
}
# Waits until no visible window has this title any more.
wait_gone() {
    for _ in $(seq $((timeout_s * 10))); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || { sleep 0.4; return 0; }
        sleep 0.1
    done
    import -window root "$work/failed.png"
    fail "window '$1' did not close (screen saved as $work/failed.png)"
}
# open_window TITLE COMMAND...: runs the command until the window TITLE shows (three tries;
# before another try, Escape closes a menu the last one may have left open).
open_window() {
    local title=$1
    shift
    for try in 1 2 3; do
        "$@"
        appears "$title" $((timeout_s / 3)) && return 0
        alive
        echo "make-guide-pictures: '$title' not yet there, try $((try + 1))" >&2
        xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
    done
    wait_window "$title"
}
# Gives the keyboard to the window of this title (there is no window manager to do it).
focus() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" | tail -1)
    [ -n "$id" ] || fail "no window '$1' to type into"
    timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    sleep 0.3
}
# keys TITLE KEY...: the keys, one after another, to the window of this title: a menu by its
# access keys (alt+f s: File > Save), a button by its own (alt+t: Tidy layout).
keys() {
    local title=$1
    shift
    focus "$title"
    for key in "$@"; do xdotool key "$key"; sleep 0.4; done
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }
# Types a file name into the focused name field of a file dialog and accepts it.
type_name() { xdotool key ctrl+a; xdotool type --delay 4 "$1"; xdotool key Return; }
# Cuts one visible window (by title) out of the screen.
shot_window() {
    local id geometry
    id=$(xdotool search --onlyvisible --name "^$1\$" | tail -1)
    geometry=$(xdotool getwindowgeometry --shell "$id")
    local X Y WIDTH HEIGHT
    eval "$(echo "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip +dither -colors 256 "PNG8:$pictures/$2"
}
# Cuts a fixed region (WxH+X+Y) out of the screen.
shot_region() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "$1" +repage -strip +dither -colors 256 "PNG8:$pictures/$2"
}
start_program() {
    "$gui" >"$work/tessara.log" 2>&1 &
    app_pid=$!
    wait_window "Tessara 4.5"
}
stop_program() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# Main window and the menus, 1280x1024 screen: the menu bar is at y 10, tool forms open at
# (0, 40) with their own menu bar at y 50.
start_program
shot_region 1072x512+0+0 window-main.png
click 173 10            # Calculate Network
click 191 57            # > Network Calculations
shot_region 560x110+0+0 window-menu.png
click 385 80            # > Median Joining
# Should the click have come before the menu was ready: the whole way again.
median_joining() { xdotool key Escape; sleep 0.3; click 173 10; click 191 57; click 385 80; }
appears "Median Joining" 10 || open_window "Median Joining" median_joining
open_window "Open" keys "Median Joining" alt+f o
type_name "$work/gui/gisaid60.fasta"
wait_window "TESSARA"   # the message listing the shortened names
shot_window "TESSARA" window-names-message.png
xdotool key Return
wait_gone "TESSARA"
click 217 50            # Calculate network
wait_window "Save As"   # the calculation may take a while on a loaded machine
xdotool key Return      # the offered name gisaid60.out
wait_window "TESSARA"   # "File saved successfully ..."
shot_region 900x693+0+40 window-mj-results.png
xdotool key Return
[ -s "$work/gui/gisaid60.out" ] || fail "the median-joining form wrote no gisaid60.out"
[ -s "$work/gui/gisaid60.rdf.names" ] || fail "the translation wrote no gisaid60.rdf.names"
stop_program

start_program
open_window "Draw Network" click 309 10     # Draw network
# The form's menus and buttons by their access keys, since the image and the buttons below it
# grow with the window.
open_window "Open" keys "Draw Network" alt+f o
type_name "$work/gui/gisaid60.out"
wait_window "TESSARA"   # "Diagram is not adapted to the screen. It will be redrawn."
xdotool key Return
wait_gone "TESSARA"
# "The torso has been completed. Do you wish to modify the torso?" comes only for a network
# with a torso; gisaid60's has none, and the picture of the question stays as it was.
if appears "Confirm"; then
    shot_window "Confirm" window-torso-question.png
    xdotool key n       # No
    wait_gone "Confirm"
fi
sleep 2                 # the branches are drawn
shot_window "Draw Network" window-draw-layout.png
keys "Draw Network" alt+n   # Finalise
sleep 1.5
shot_window "Draw Network" window-draw-finished.png
open_window "Load traits" keys "Draw Network" alt+f t
type_name "$work/gui/gisaid60.csv"
wait_gone "Load traits"
sleep 1.5
keys "Draw Network" alt+t   # Tidy layout
sleep 2.5
shot_window "Draw Network" window-draw-tidy.png
click 1168 184          # Full names, in the display parameters at the window's right edge
sleep 1.5
shot_window "Draw Network" window-draw-full-names.png
open_window "Save As" keys "Draw Network" alt+f s
type_name "$work/gui/gisaid60.fdi"
wait_gone "Save As"
[ -s "$work/gui/gisaid60.fdi" ] || fail "the drawing form wrote no gisaid60.fdi"
open_window "Save As" keys "Draw Network" alt+f s   # this time as PDF
id=$(xdotool search --onlyvisible --name '^Save As$' | tail -1)
eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
# "Files of type" is the last row of the dialog, left of Cancel; its third entry is PDF.
click $((X + WIDTH / 2)) $((Y + HEIGHT - 22))
xdotool key Down Down Return
sleep 0.5
# Only the two rows that matter: "Look in" shows the temporary folder, which differs every run.
shot_region "${WIDTH}x72+${X}+$((Y + HEIGHT - 72))" window-save-pdf.png
click $((X + WIDTH / 2)) $((Y + HEIGHT - 52))   # the File name field
type_name "$work/gui/gisaid60.pdf"
wait_gone "Save As"
[ -s "$work/gui/gisaid60.pdf" ] || fail "the drawing form wrote no gisaid60.pdf"
keys "Draw Network" ctrl+z  # Undo: Full names off again
sleep 1.5
keys "Draw Network" ctrl+z  # Undo: back to the layout before Tidy layout
sleep 1.5
click 1168 184          # Full names on the form's own layout
sleep 1.5
shot_window "Draw Network" window-draw-undo.png
stop_program

for picture in "$pictures"/*.png; do
    size=$(stat -c %s "$picture")
    [ "$size" -le 400000 ] || echo "warning: $(basename "$picture") is $((size / 1024)) KB" >&2
done
echo "pictures written to $pictures in $(( $(date +%s) - started )) s:"
ls "$pictures"
