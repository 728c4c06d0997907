#!/bin/bash
# A random keyboard-and-mouse run of the window program under the sanitizers:
#   scripts/monkey-run.sh [-b BINARY] [-n EVENTS] [-d DISPLAY] [-s SEED] [-w WORKDIR]
# (defaults build-asan/tessara, 50000, :44, 1, /tmp/monkey-run). Starts Xvfb and openbox on
# DISPLAY when none answers there, so that windows get the focus and events reach them.
#
# Events go in bursts to the newest visible window of the program (a modal box or a tool form
# in front of the disabled main form), which is activated first; clicks and drags land inside
# its client area, never on the window manager's decorations. File dialogs are never given
# random keys: before every event the active window is checked, and a file dialog is answered
# by the driver itself with a file of the work folder (or cancelled), so nothing is read or
# written outside it. Alt+E (the main form's Exit) and Alt+F4 are left out of the random keys;
# when a random click still ends the program, its exit is checked like the last one and a new
# session starts in the same folder.
#
# At the end every window but the main form is closed (Escape, then the window manager's close,
# message boxes answered by their default button), the main form's Exit is chosen through its menu (Alt+E), and the
# process's exit status is waited for, so that the exit-time leak check runs. Sanitizer
# reports go to WORKDIR/logs/. Exits 0 when every session ended with status 0 and no report
# was written.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$root/build-asan/tessara
events=50000
display=:44
seed=1
work=/tmp/monkey-run
while getopts b:n:d:s:w: option; do
    case $option in
    b) binary=$(realpath "$OPTARG") ;;
    n) events=$OPTARG ;;
    d) display=$OPTARG ;;
    s) seed=$OPTARG ;;
    w) work=$OPTARG ;;
    *) sed -n '2,3p' "$0"; exit 2 ;;
    esac
done
for tool in xdotool Xvfb openbox; do
    command -v $tool >/dev/null || { echo "monkey-run: $tool is missing (apt-get install -y xvfb openbox xdotool)"; exit 2; }
done
[ -x "$binary" ] || { echo "monkey-run: no program $binary"; exit 2; }
export DISPLAY=$display
RANDOM=$seed

# The work folder is the program's current folder and home, five levels below anything
# else, with small data files to open.
data=$root/../shared/data
folder=$work/a/b/c/d/e
logs=$work/logs
rm -rf "$work"
mkdir -p "$folder" "$logs"
for f in real/woodmouse_cytb.rdf sim/sim_small.rdf sim/sim_small.phy real/woodmouse_cytb.nex modern/gisaid60.fasta \
    modern/gisaid60.csv modern/traits6.nex real/fn3_domains.ami; do
    [ -f "$data/$f" ] && cp "$data/$f" "$folder/"
done
cli=$(dirname "$binary")/tessara-cli
if [ -x "$cli" ]; then
    (cd "$folder" && "$cli" mj woodmouse_cytb.rdf -o woodmouse.out >/dev/null 2>&1 &&
        "$cli" draw woodmouse.out -o woodmouse.fdi >/dev/null 2>&1)
fi
files=()
for f in "$folder"/*; do files+=("$f"); done

started_x=()
if ! xdotool getmouselocation >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
    started_x+=($!)
    sleep 1
    openbox >/dev/null 2>&1 &
    started_x+=($!)
    sleep 1
fi
stop_x() { for p in "${started_x[@]}"; do kill "$p" 2>/dev/null; done; }
trap stop_x EXIT

export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
export HOME=$folder

pid=
session=0
sessions_failed=0
start_program() {
    session=$((session + 1))
    (cd "$folder" && exec "$binary" >>"$logs/session-$session.out" 2>&1) &
    pid=$!
    for _ in $(seq 100); do
        xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
        sleep 0.2
    done
}
# Waits for the program's end and records its status.
finish_program() {
    wait "$pid"
    local status=$?
    echo "session $session: exit status $status" >>"$logs/summary"
    [ "$status" -eq 0 ] || sessions_failed=$((sessions_failed + 1))
    pid=
}
alive() { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; }

declare -A reached
file_dialog='^(Open|Save|Load|Export|Import|Please specify|Select|Choose|Print)'
answered_dialogs=0
# Answers a file dialog that is the active window: a file of the work folder, or Cancel.
answer_file_dialog() {
    local title=$1
    answered_dialogs=$((answered_dialogs + 1))
    if [ $((RANDOM % 3)) -eq 0 ] || [[ $title == Print* ]]; then
        xdotool key --clearmodifiers Escape
    elif [[ $title == Save* || $title == Export* || $title == "Please specify the result file" || $title == "Please specify the protocol file" ]]; then
        xdotool key --clearmodifiers ctrl+a BackSpace
        xdotool type --delay 1 "$folder/saved$((RANDOM % 20))"
        xdotool key --clearmodifiers Return
    else
        xdotool key --clearmodifiers ctrl+a BackSpace
        xdotool type --delay 1 "${files[$((RANDOM % ${#files[@]}))]}"
        xdotool key --clearmodifiers Return
    fi
    sleep 0.3
}
# The active window's title, answering file dialogs until another window is active; false
# when the program is gone.
active_title=
settle() {
    local tries=0
    while alive; do
        active_title=$(xdotool getactivewindow getwindowname 2>/dev/null)
        [[ $active_title =~ $file_dialog ]] || return 0
        reached["$active_title"]=1
        answer_file_dialog "$active_title"
        tries=$((tries + 1))
        [ $tries -lt 6 ] || { xdotool key --clearmodifiers Escape; tries=0; }
    done
    return 1
}

keys=(Tab Tab Tab Return Return space Escape Up Down Left Right Home End Page_Up Page_Down BackSpace Delete
    a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9 minus period comma
    F1 F2 F3 F5 ctrl+a ctrl+c ctrl+v ctrl+z ctrl+y ctrl+s ctrl+o ctrl+n ctrl+i ctrl+j ctrl+r ctrl+m ctrl+t
    ctrl+p ctrl+f ctrl+x shift+Tab alt+a alt+c alt+d alt+t alt+f alt+o alt+n alt+s alt+r alt+j alt+p alt+m
    alt+y alt+l alt+w alt+v alt+i alt+g alt+b alt+h alt+u alt+k)
words=(1 2 10 100 0 " -1" 999999999 0.5 abc taxon 1,2,3 A C G T ACGT ">" ";" "  " 2147483648 1e308)
sent=0
burst_events=0
while [ "$sent" -lt "$events" ]; do
    alive || { [ -n "$pid" ] && finish_program; start_program; }
    settle || continue
    windows=($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort -n))
    [ ${#windows[@]} -gt 0 ] || { sleep 0.2; continue; }
    target=${windows[-1]}
    # Now and then another of the program's windows, so that companions get events too.
    [ $((RANDOM % 10)) -eq 0 ] && target=${windows[$((RANDOM % ${#windows[@]}))]}
    xdotool windowactivate "$target" >/dev/null 2>&1 || true
    settle || continue
    [ -n "$active_title" ] && reached["$active_title"]=1
    geometry=$(xdotool getwindowgeometry --shell "$target" 2>/dev/null) || continue
    eval "$geometry"
    [ "${WIDTH:-0}" -gt 4 ] && [ "${HEIGHT:-0}" -gt 4 ] || continue
    # One xdotool call per burst of twenty events (a call per event would cost more than the
    # events); the check for file dialogs comes before each burst.
    burst=()
    for _ in $(seq 20); do
        [ "$sent" -lt "$events" ] || break
        x=$((X + 2 + RANDOM % (WIDTH - 4)))
        y=$((Y + 2 + RANDOM % (HEIGHT - 4)))
        case $((RANDOM % 20)) in
        0 | 1 | 2 | 3 | 4 | 5 | 6) burst+=(mousemove "$x" "$y" click 1) ;;
        7) burst+=(mousemove "$x" "$y" click 3) ;;
        8) burst+=(mousemove "$x" "$y" click --repeat 2 1) ;;
        9) burst+=(mousemove "$x" "$y" mousedown 1 mousemove "$((X + 2 + RANDOM % (WIDTH - 4)))" "$((Y + 2 + RANDOM % (HEIGHT - 4)))" mouseup 1) ;;
        10) burst+=(mousemove "$x" "$y" click $((4 + RANDOM % 2))) ;;
        11 | 12) burst+=(type --delay 2 "${words[$((RANDOM % ${#words[@]}))]}") ;;
        *) burst+=(key --clearmodifiers "${keys[$((RANDOM % ${#keys[@]}))]}") ;;
        esac
        sent=$((sent + 1))
    done
    xdotool "${burst[@]}" >/dev/null 2>&1
    # Let the program catch up now and then: a burst queues faster than a sanitized program reads.
    [ $((sent % 500)) -lt 20 ] && sleep 0.5
    [ $((sent % 5000)) -lt 20 ] && echo "monkey-run: $sent events, session $session, ${#reached[@]} windows reached"
done

# The end: every window but the main form closed, then Exit through the main form's menu.
if alive; then
    main=$(xdotool search --onlyvisible --pid "$pid" --name '^Tessara 4' 2>/dev/null | head -1)
    for round in $(seq 60); do
        settle || break
        windows=($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort -n))
        others=()
        for w in "${windows[@]}"; do [ "$w" = "$main" ] || others+=("$w"); done
        [ ${#others[@]} -gt 0 ] || break
        w=${others[-1]}
        xdotool windowactivate --sync "$w" >/dev/null 2>&1
        settle || break
        echo "closing: round $round, window $(xdotool getwindowname "$w" 2>/dev/null), active: $active_title" >>"$logs/closing"
        # A box's default button answers it: "Warning" asks OK to lose an editor's changes,
        # which ends the run as a user ends it; other windows get Escape, then the close box.
        case $active_title in
        Warning | TESSARA | Information | Error | Question) xdotool key --clearmodifiers Return ;;
        *) if [ $((round % 2)) -eq 0 ]; then xdotool key --clearmodifiers alt+F4; else xdotool key --clearmodifiers Escape; fi ;;
        esac
        sleep 0.5
    done
    if alive; then
        xdotool windowactivate --sync "$main" >/dev/null 2>&1
        sleep 0.3
        xdotool key --clearmodifiers alt+e
    fi
    for _ in $(seq 120); do alive || break; sleep 0.5; done
    if alive; then
        echo "monkey-run: the program did not end after Exit; stopped by SIGTERM" | tee -a "$logs/summary"
        command -v import >/dev/null && import -window root "$logs/not-ended.png"
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            echo "  left open: $(xdotool getwindowname "$w") $(xwininfo -id "$w" 2>/dev/null | grep -E 'Absolute|Width|Height' | tr -s ' \n' ' ')" >>"$logs/summary"
            xdotool windowactivate --sync "$w" >/dev/null 2>&1
            sleep 0.5
            command -v import >/dev/null && import -window root "$logs/left-open-$w.png"
        done
        kill "$pid"
        sessions_failed=$((sessions_failed + 1))
    fi
    finish_program
fi

reports=$(ls "$logs" | grep -cE '^(asan|ubsan)\.')
{
    echo "events: $sent"
    echo "sessions: $session (ending with another status than 0: $sessions_failed)"
    echo "file dialogs answered: $answered_dialogs"
    echo "windows reached: ${#reached[@]}"
    for t in "${!reached[@]}"; do echo "  $t"; done | sort
    echo "sanitizer reports: $reports"
} | tee -a "$logs/summary"
[ "$reports" -eq 0 ] && [ "$sessions_failed" -eq 0 ]
