#!/usr/bin/env bash
# Idle cost of the main menu: starts the program under a real X server without a
# screen (a returning user, animations on unless IDLE_ANIMATIONS=false), goes to the main menu with real key
# presses, lets it settle, and prints the share of one core the process uses
# while nobody touches it.
# Usage: xvfb-run -a -s "-screen 0 1280x900x24" bench/idle_cpu.sh path/to/tarvelo [seconds]
set -euo pipefail

bin=$(realpath "$1")
seconds=${2:-10}
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/data" && mkdir -m 700 "$work/run"
echo '{"speech_mode": "mac_voice", "scheme_chosen": true, "animations": '"${IDLE_ANIMATIONS:-true}"'}' >"$work/data/visual_settings.json"
echo '{"name": "Ada"}' >"$work/data/user_profile.json"
export TARVELO_DATA_DIR=$work/data TARVELO_SPEECH=record TARVELO_SPEECH_LOG=$work/speech.log
export TARVELO_SCREEN_READER=0 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
export QT_QPA_PLATFORM=xcb

wait_for() {
    for _ in $(seq 200); do
        grep -qF -- "$1" "$work/speech.log" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "idle_cpu: never heard: $1" >&2
    exit 1
}

"$bin" >"$work/out.txt" 2>&1 &
pid=$!
disown "$pid"
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvelo$' | head -1)
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for '"text":"Tarvelo"'
xdotool key Return
wait_for 'Press Return to continue to the menu.'
xdotool key Return
wait_for "Ada's Menu"
sleep 2

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
after=$(ticks)
elapsed_ns=$(($(date +%s%N) - start))
awk -v t=$((after - before)) -v hz="$hz" -v ns="$elapsed_ns" \
    'BEGIN { printf "idle CPU on the main menu: %.2f%% of a core (%d ticks in %.1f s)\n", t / hz / (ns / 1e9) * 100, t, ns / 1e9 }'
