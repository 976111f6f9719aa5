#!/usr/bin/env bash
# Drives a first start from the title to the main menu with real key presses,
# then a start after a crash, and checks what was saved and what was said.
# Usage (inside an X server, e.g. under xvfb-run): startup_flow_check.sh <tarvelo binary>
set -euo pipefail

source "$(dirname "$0")/keys_session.sh"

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
# Read after the goodbye: whatever one Return on the welcome set going has been said by then.
quit
cp "$log" "$work/first.log"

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
menu = texts.index("Ada Lovelace's Menu")
assert texts[menu:menu + 2] == ["Ada Lovelace's Menu", "Learn to Play, 1 of 13"], texts[menu - 2:]
# Each Return moved on once: the menu was reached once, the welcome shown once.
for once in ("Ada Lovelace's Menu", "Learn to Play, 1 of 13", "Welcome, Ada Lovelace! Great to meet you!",
             "Welcome, Ada Lovelace! Press Return to continue to the menu."):
    assert texts.count(once) == 1, (once, texts.count(once), texts[-6:])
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
python3 - "$log" <<'PY' || fail "the main menu is not reached once"
import json, sys
texts = [json.loads(line)["text"] for line in open(sys.argv[1]) if line.strip()]
assert texts.count("Ada Lovelace's Menu") == 1, texts[-6:]
PY
echo "start-up flow: ok"
