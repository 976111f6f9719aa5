#!/usr/bin/env bash
# Idle cost of the main menu: starts the program under a real X server without a
# screen (a returning user, animations on unless IDLE_ANIMATIONS=false, the menu's
# music off unless IDLE_MUSIC=true: the yardstick plays none), goes to the main menu with real key
# presses, lets it settle, and prints the share of one core the process uses
# while nobody touches it. With a yardstick program (a bare window drifting 28
# letters), that is measured the same way, in turns with the program, and the
# ratio of the medians is printed too.
# Usage: xvfb-run -a -s "-screen 0 1280x900x24" bench/idle_cpu.sh path/to/tarvelo [seconds] [path/to/yardstick]
set -euo pipefail

bin=$(realpath "$1")
seconds=${2:-10}
yardstick=${3:+$(realpath "$3")}
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/data" && mkdir -m 700 "$work/run"
echo '{"speech_mode": "mac_voice", "scheme_chosen": true, "animations": '"${IDLE_ANIMATIONS:-true}"', "music_enabled": '"${IDLE_MUSIC:-false}"'}' >"$work/data/visual_settings.json"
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

# Share of one core (percent) process $1 uses over $seconds.
cpu_of() {
    local p=$1 before after start elapsed_ns
    ticks() { awk '{print $14 + $15}' "/proc/$p/stat"; }
    before=$(ticks)
    start=$(date +%s%N)
    sleep "$seconds"
    after=$(ticks)
    elapsed_ns=$(($(date +%s%N) - start))
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v ns="$elapsed_ns" \
        'BEGIN { printf "%.2f", t / hz / (ns / 1e9) * 100 }'
}

stop_it() {
    if [ -n "$pid" ]; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    pid=
}

# Each runs in a subshell of its own; what it started goes with it, however it ends.
measure_program() {
    trap stop_it EXIT
    rm -f "$work/speech.log"
    "$bin" >"$work/out.txt" 2>&1 &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvelo$' | head -1)
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for '"text":"Tarvelo"'
    xdotool key Return
    wait_for 'Press Return to continue to the menu.'
    xdotool key Return
    wait_for "Ada's Menu"
    sleep 2
    cpu_of "$pid"
    stop_it
}

measure_yardstick() {
    trap stop_it EXIT
    "$yardstick" >/dev/null 2>&1 &
    pid=$!
    timeout 20 xdotool search --sync --onlyvisible --name '^Letters$' >/dev/null
    sleep 2
    cpu_of "$pid"
    stop_it
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if [ -z "$yardstick" ]; then
    printf 'idle CPU on the main menu: %s%% of a core over %s s\n' "$(measure_program)" "$seconds"
    exit 0
fi
rounds=${IDLE_ROUNDS:-3}
program_runs=()
yardstick_runs=()
for _ in $(seq "$rounds"); do
    program_runs+=("$(measure_program)")
    yardstick_runs+=("$(measure_yardstick)")
done
p=$(printf '%s\n' "${program_runs[@]}" | median)
y=$(printf '%s\n' "${yardstick_runs[@]}" | median)
printf 'idle CPU on the main menu (music %s): %s%% of a core (runs: %s)\n' "$([ "${IDLE_MUSIC:-false}" = true ] && echo on || echo off)" "$p" "${program_runs[*]}"
printf 'idle CPU of a bare window drifting 28 letters: %s%% (runs: %s)\n' "$y" "${yardstick_runs[*]}"
awk -v p="$p" -v y="$y" 'BEGIN { printf "idle CPU ratio, main menu to bare window: %.2fx (goal 1.25x or less), load average %s\n", p / y, "'"$(cut -d' ' -f1-3 /proc/loadavg)"'" }'
