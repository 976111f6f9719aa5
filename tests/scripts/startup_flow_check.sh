#!/usr/bin/env bash
# Drives a first start from the title to the main menu with real key presses,
# then a start after a crash, and checks what was saved and what was said.
# Usage (inside an X server, e.g. under xvfb-run): startup_flow_check.sh <tarvelo binary>
set -euo pipefail

bin=$(realpath "$1")
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

export TARVELO_DATA_DIR=$work/data TARVELO_SPEECH=record TARVELO_SPEECH_LOG=$work/speech.log
export TARVELO_SCREEN_READER=0 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
# Our own runtime folder: another copy running elsewhere on the machine is not this one.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
log=$TARVELO_SPEECH_LOG

fail() {
    echo "FAIL: $*"
    echo "--- speech so far:"
    [ -f "$log" ] && cut -c1-220 "$log"
    exit 1
}

# Waits until the recorded speech holds the text (at most 20 seconds).
wait_for() {
    for _ in $(seq 200); do
        if [ -f "$log" ] && grep -qF -- "$1" "$log"; then return 0; fi
        sleep 0.1
    done
    fail "never heard: $1"
}

start() {
    : > "$log"
    "$bin" > "$work/out.txt" 2>&1 &
    pid=$!
    local wid
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvelo$' | head -1) || fail "no window"
    xdotool windowfocus --sync "$wid" || true
}

quit() {
    xdotool key ctrl+q
    wait_for '"Goodbye!"'
    xdotool key Return
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running after the goodbye"
    wait "$pid" || fail "exit code $?"
    pid=
}

# --- A first start ---------------------------------------------------------------
start
wait_for '"text":"Tarvelo"'
xdotool key Return
wait_for 'First Time Setup.'
xdotool key y
wait_for 'Font Size.'
xdotool key Down
wait_for 'Large, 3 of 5'
xdotool key Return
wait_for 'Color Scheme.'
xdotool key Down
wait_for 'Dark. Black background'
xdotool key Down
wait_for 'Light. Light grey background'
xdotool key Return
wait_for "What's your name?"
xdotool type --delay 60 'ada lovelace'
wait_for '"text":"e"'
xdotool key Return
wait_for 'Welcome, Ada Lovelace! Great to meet you!'
wait_for 'Press Return to continue to the menu.'
xdotool key Return
wait_for "Ada Lovelace's Menu"
wait_for 'Learn to Play, 1 of 13'
cp "$log" "$work/first.log"
quit

python3 - "$work" <<'PY' || fail "saved files or speech order"
import json, sys
work = sys.argv[1]
profile = json.load(open(f"{work}/data/user_profile.json"))
assert profile["name"] == "Ada Lovelace", profile
settings = json.load(open(f"{work}/data/visual_settings.json"))
for key, want in {"speech_mode": "mac_voice", "font_size": "large", "color_scheme": "light",
                  "scheme_chosen": True}.items():
    assert settings.get(key) == want, (key, settings.get(key))
texts = [json.loads(line)["text"] for line in open(f"{work}/first.log") if line.strip()]
assert texts[0] == "Tarvelo", texts[:3]
assert texts[-2:] == ["Ada Lovelace's Menu", "Learn to Play, 1 of 13"], texts[-4:]
PY

# --- A start after a run that did not end cleanly -----------------------------------
touch "$TARVELO_DATA_DIR/.running"
start
wait_for '"text":"Tarvelo"'
xdotool key Return
wait_for 'Press Return to continue to the menu.'
python3 - "$log" <<'PY' || fail "the crash notice is not read first"
import json, sys
texts = [json.loads(line)["text"] for line in open(sys.argv[1]) if line.strip()]
welcome = [t for t in texts if t.endswith("Press Return to continue to the menu.")][0]
assert welcome.startswith("Tarvelo closed unexpectedly last time."), welcome
before = texts[:texts.index(welcome)]
assert not any("Ada Lovelace's Menu" in t for t in before), before
PY
xdotool key Return
wait_for "Ada Lovelace's Menu"
quit
echo "start-up flow: ok"
