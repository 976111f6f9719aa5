#!/usr/bin/env bash
# The typing tutor by keys alone, under a real X server, with speech recorded:
# lesson 1 typed at a steady 60 words per minute (a speed the lesson keeps to
# itself), the 30-second word test (whose speed becomes the best speed), and a
# Keyboard Feedback sweep that leaves only on a plain Escape.
# Usage (inside an X server, e.g. under xvfb-run): typing_keys_check.sh <tarvelo binary>
set -euo pipefail

# shellcheck source=keys_session.sh
source "$(dirname "$0")/keys_session.sh"

# A returning user: named, with the speech output and colours chosen.
mkdir -p "$TARVELO_DATA_DIR"
echo '{"name": "Ada"}' > "$TARVELO_DATA_DIR/user_profile.json"
echo '{"speech_mode": "mac_voice", "scheme_chosen": true}' > "$TARVELO_DATA_DIR/visual_settings.json"
# Every achievement already earned, so no notice steps in front of the keys below.
python3 - "$(dirname "$bin")/resources/data/achievements.json" > "$TARVELO_DATA_DIR/session_data.json" <<'PY'
import json, sys
print(json.dumps({"achievements": [a["key"] for a in json.load(open(sys.argv[1]))]}))
PY

# The number of recorded lines, and a wait for a text recorded after a given line.
lines() { [ -f "$log" ] && wc -l < "$log" || echo 0; }
wait_since() { # line, text [, tenths of a second]
    local after=$1 tries=${3:-200}
    for _ in $(seq "$tries"); do
        if [ -f "$log" ] && tail -n +"$((after + 1))" "$log" | grep -qF -- "$2"; then return 0; fi
        sleep 0.1
    done
    fail "never heard: $2"
}
said() { python3 -c 'import json,sys; print(json.dumps(sys.argv[1])[1:-1])' "$1"; }

# Presses one key and waits for what it must bring; each step waits for the one before.
step() { # key, text
    local m
    m=$(lines)
    xdotool key "$1"
    wait_since "$m" "$2"
}

start
wait_for '"text":"Tarvelo"'
xdotool key Return
wait_for 'Press Return to continue to the menu.'
xdotool key Return
wait_for "Ada's Menu"

# --- Lesson 1 at 60 words per minute -------------------------------------------------
step Down 'Games, 2 of'
step Down 'Typing, 3 of'
step Return 'Speed Test, 1 of 5'
step Down 'Keyboard Feedback, 2 of 5'
step Down 'Lessons (0/50), 3 of 5'
step Return 'Home Row (1-15) [0/15], 1 of 8'
step Return 'Lesson 1: Home Row Introduction, 1 of 16'
step Return '"text":"Lesson 1: Home Row Introduction, 1 of'
step End 'Back to Menu'
step Up 'Begin Lesson'
step Return 'Type: F, F, F'
# One key every 0.2 seconds is 60 words per minute; the pauses between exercises do not count.
# The keys go through the X server's test extension from one process, each at its own time on the
# clock, so neither the start of a program per key nor a busy machine changes their spacing.
steady() {
    python3 - "$1" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(key.encode())) for key in sys.argv[1]]
start = time.monotonic() + 0.05
for i, code in enumerate(codes):
    while time.monotonic() < start + 0.2 * i:
        time.sleep(0.0005)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    x11.XFlush(display)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)
x11.XCloseDisplay(display)
PY
}
for exercise in fff jjj fjfj jfjf ffjj fjjf; do
    mark=$(lines)
    steady "$exercise"
    wait_since "$mark" '"text":"Good!"'
done
# The sender keeps its own clock, but on a busy machine a key can still leave a few
# milliseconds late, and one word per minute is under two percent of the time: 59 to 61
# is a steady 60.
wait_since "$mark" 'Lesson complete! Accuracy: 100 percent. Speed: '
wait_since "$mark" 'Lesson Complete'
wpm=$(tail -n +"$((mark + 1))" "$log" | sed -n 's/.*Lesson complete! Accuracy: 100 percent. Speed: \([0-9]*\) words per minute. Perfect score!".*/\1/p' | head -1)
[ -n "$wpm" ] && [ "$wpm" -ge 59 ] && [ "$wpm" -le 61 ] || fail "lesson 1 typed at a steady 60 words per minute"
python3 - "$TARVELO_DATA_DIR" "$wpm" <<'PY' || fail "lesson 1's best is not stored"
import json, sys
progress = json.load(open(f"{sys.argv[1]}/visual_settings.json"))["typing_progress"]["1"]
assert progress["completed"] is True, progress
assert round(progress["wpm"]) == int(sys.argv[2]) and progress["accuracy"] == 100, progress
PY

# --- The 30-second word test ------------------------------------------------------------
step End 'Back to Lesson Menu'
step Return '"text":"Typing Lessons - Home Row (1-15)"'
step Escape '"text":"Typing Lessons"'
step Escape 'Lessons (1/50), 3 of 5'
# A lesson keeps its speed to itself: no best speed yet.
step Home "Speed Test, 1 of 5"
step Return 'Word Test - Type random words, 1 of 3'
step Return '30 seconds, 1 of 4'
mark=$(lines)
xdotool key Return
wait_since "$mark" 'Typing speed test. 30 seconds.'
wait_since "$mark" '"text":"3"'
wait_since "$mark" '"text":"2"'
wait_since "$mark" '"text":"1"'
wait_since "$mark" '"text":"Go!"'
go=$(date +%s.%N)
current=
# Types each word as it is said, until the time is up. After a word and its space the
# log holds one echo per letter, then the next word (warnings may come in between).
next_word() { # the log line to read after, the texts to skip
    python3 - "$log" "$1" "$2" <<'PY'
import json, sys
texts = [json.loads(l)["text"] for l in open(sys.argv[1]).readlines()[int(sys.argv[2]):] if l.strip()]
texts = [t for t in texts if t not in ("10 seconds", "5") and not t.startswith("Time's up")]
skip = int(sys.argv[3])
print(texts[skip].split(".")[0] if len(texts) > skip else "")
PY
}
time_up() { tail -n +"$((mark + 1))" "$log" | grep -qF "Time's up!"; }
from=$(grep -n '"text":"Go!"' "$log" | tail -1 | cut -d: -f1)
typed=0
word=
while ! time_up; do
    for _ in $(seq 60); do
        time_up && break
        word=$(next_word "$from" "${#current}")
        [ -n "$word" ] && break
        sleep 0.05
    done
    time_up && break
    [ -n "$word" ] || fail "no word to type"
    current=$word
    # No word is begun in the last moment: its keys would land on the results.
    python3 -c 'import sys, time; sys.exit(time.time() - float(sys.argv[1]) > 28.5)' "$go" || break
    from=$(lines)
    xdotool type --delay 40 "$current "
    typed=$((typed + 1))
    [ "$(( $(date +%s) - ${go%.*} ))" -lt 45 ] || fail "the word test did not end"
done
wait_since "$mark" "Time's up!"
# The length on the program's own clock, from the moment each line was said: this script,
# starting a process per look at the log, sees them late by whatever the machine's load makes it.
python3 - "$log" "$mark" <<'PY' || fail "the word test's warnings or length"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]).readlines()[int(sys.argv[2]):] if l.strip()]
texts = [l["text"] for l in lines]
go = texts.index("Go!")
ten, five = texts.index("10 seconds"), texts.index("5")
end = next(i for i, t in enumerate(texts) if t.startswith("Time's up!"))
assert go < ten < five < end, (go, ten, five, end)
length = lines[end]["at"] - lines[go]["at"]
print("the word test ran %.2f s from Go! to Time's up" % length)
assert 29.9 <= length <= 31.0, length
assert "Speed Test Results" in texts[end + 1:] or any("Speed Test Results" in t for t in texts[end:]), texts[end:]
PY
wait_since "$mark" 'Your best WPM:'
python3 - "$TARVELO_DATA_DIR" "$log" "$mark" "$wpm" <<'PY' || fail "the word test's speed is not the best speed"
import json, re, sys
texts = [json.loads(l)["text"] for l in open(sys.argv[2]).readlines()[int(sys.argv[3]):] if l.strip()]
summary = next(t for t in texts if t.startswith("Time's up!"))
speed = int(re.search(r"Speed: (\d+) words per minute", summary).group(1))
best = json.load(open(f"{sys.argv[1]}/session_data.json"))["best_wpm"]
# The word test sets the best speed, whatever lesson 1's two keys were typed at.
assert round(best) == speed, (best, speed, int(sys.argv[4]))
said = next(t for t in texts if "Your best WPM:" in t)
assert int(re.search(r"Your best WPM: (\d+)", said).group(1)) == speed, (said, speed)
PY

# --- Keyboard Feedback sweep ---------------------------------------------------------------
step Return 'Speed Test (Best:'
step Down 'Keyboard Feedback, 2 of 5'
step Return 'Keyboard feedback mode.'
sweep() { # key, then the start of what must be said
    step "$1" "$(said "$2")"
}
sweep a 'A. home row, left little finger'
sweep j 'J. home row, right index finger - HOME POSITION with bump'
sweep z 'Z. bottom row, left little finger reach down'
sweep p 'P. top row, right little finger reach up'
for d in 1 2 3 4 5 6 7 8 9 0; do
    sweep "$d" '. number row,'
done
sweep 5 'five. number row, left index finger stretch. Use your left index.'
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
    sweep "F$n" "F$n. The function key row along the top, key $n."
done
sweep Left 'left. bottom right, the arrow keys, the left of the bottom three'
sweep Right 'right. bottom right, the arrow keys, the right of the bottom three'
sweep Up 'up. bottom right, the arrow keys, the upper one'
sweep Down 'down. bottom right, the arrow keys, the middle of the bottom three'
sweep Shift_L 'left shift. bottom row, far left, left of Z'
sweep Shift_R 'right shift. bottom row, far right, right of slash'
sweep Control_L 'left control. bottom row, far left corner'
sweep Control_R 'right control. bottom row, right of the space bar'
sweep Alt_L 'left alt. bottom row, just left of the space bar'
sweep Super_L 'left super. bottom row, between left Control and Alt'
sweep Caps_Lock 'Caps lock is now on.'
sweep Caps_Lock 'Caps lock is now off.'
sweep shift+a 'capital A. home row, left little finger'
sweep ctrl+a 'Control plus A. home row'
sweep Tab 'tab. top left, above caps lock. Use your left little finger.'
sweep Return 'return. right side, level with the home row'
# Only a plain Escape leaves.
sweep shift+Escape 'escape. top left corner'
sweep ctrl+Escape 'Control plus escape. top left corner'
mark=$(lines)
xdotool key Escape
wait_since "$mark" 'Exiting keyboard feedback.'
wait_since "$mark" 'Keyboard Feedback, 2 of 5'

quit
echo "typing by keys: ok ($typed words typed in the word test)"
