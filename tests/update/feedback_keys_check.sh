#!/usr/bin/env bash
# Send Feedback and Check the Keyboard by keys alone, as a user does, with
# speech recorded: feedback is written, read back, kept on this computer when
# the host is away and sent to a mock host on 127.0.0.1 when it is there;
# the keyboard check lists each key and says which keys never arrived.
# Usage (inside an X server, e.g. under xvfb-run): feedback_keys_check.sh <test build>
set -euo pipefail

source "$(dirname "$0")/../scripts/keys_session.sh"
here=$(cd "$(dirname "$0")" && pwd)
setxkbmap us 2>/dev/null || true

# The feedback host, on a free port of this machine.
python3 "$here/mock_feedback_server.py" > "$work/mock.txt" 2>&1 &
mock=$!
trap 'kill $mock 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do grep -q '^PORT ' "$work/mock.txt" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/mock.txt")
[ -n "$port" ] || fail "the mock feedback host did not start"
host="http://127.0.0.1:$port"
queue=$TARVELO_DATA_DIR/feedback_queue.json

returning_user Ada

posted() { python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' "$host/__log"; }

# --- The host is away: the feedback waits on this computer ---------------------------------
export TARVELO_TEST_FEEDBACK_URL=http://127.0.0.1:9/beta/feedback
start_at_menu Ada
xdotool key ctrl+alt+f
wait_for 'Send Feedback. Choose what this is about, then type your message. Control Return sends.'
wait_for_focus 'Send Feedback'
xdotool key Tab
wait_for '"text":"Your message, text"'
xdotool type --delay 40 'Hangman hint key'
xdotool key ctrl+Return
wait_for 'Send this feedback? Send this bug? Hangman hint key Also attached: version'
wait_for_focus 'Send this feedback?'
xdotool key Return
wait_for 'Your feedback is saved on this computer and will be sent automatically the next time you are online. 1 waiting.'
python3 - "$queue" <<'PY' || fail "the queued record"
import json, sys
q = json.load(open(sys.argv[1]))
assert [r["message"] for r in q] == ["Hangman hint key"], q
PY
quit

# --- The host is back: the start-up sends what waited, then new feedback goes at once -------
export TARVELO_TEST_FEEDBACK_URL=$host/beta/feedback
start_at_menu Ada
for _ in $(seq 100); do [ "$(posted)" != "[]" ] && break; sleep 0.1; done
# The kind, by arrows: the second is an accessibility problem.
to_feedback_message
xdotool type --delay 40 'Orca keeps F9'
# Escape asks before anything typed is thrown away; Keep Writing keeps it.
xdotool key Escape
wait_for 'Discard this feedback? Discard or Keep Writing.'
wait_for_focus 'Discard this feedback?'
xdotool key Tab
wait_for '"text":"Keep Writing, button"'
xdotool key Return
wait_for 'Still writing. Control Return sends.'
wait_for_focus 'Send Feedback'
# Read back, then not sent, then sent.
xdotool key ctrl+Return
wait_for "Send this feedback? Send this accessibility problem? Orca keeps F9 Also attached: version"
wait_for ", speech output System voice, colour scheme default. No journal entries, scores or lookups are included."
wait_for_focus 'Send this feedback?'
xdotool key Escape
wait_for 'Not sent. You can keep writing.'
wait_for_focus 'Send Feedback'
xdotool key ctrl+Return
wait_count 'Send this feedback? Send this accessibility problem? Orca keeps F9' 2
wait_for_focus 'Send this feedback?'
xdotool key Return
wait_for 'Sending your feedback.'
wait_for 'Thank you. Your feedback has been sent.'
python3 - "$queue" "$(posted)" <<'PY' || fail "what the host received"
import json, sys
assert json.load(open(sys.argv[1])) == [], "the queue is not empty"
log = json.loads(sys.argv[2])
got = [(e["record"]["type"], e["record"]["message"], e["status"]) for e in log]
assert got == [("bug", "Hangman hint key", 200), ("accessibility", "Orca keeps F9", 200)], got
for e in log:
    d = e["record"]["diagnostics"]
    assert d["platform"].startswith("Linux "), d
    assert d["speech_output"] == "System voice", d
    assert "name" not in e["record"] and "name" not in d, e
PY

# --- Check the Keyboard, from the Help menu: each key reaches it, the missing ones are named ---
# Alt alone takes the menu bar; Left wraps round to Help, whose third item is the check.
opened=
for _ in 1 2 3; do
    xdotool key alt
    sleep 0.3
    xdotool key Left Down Down Down Return
    if timeout 5 xdotool search --sync --onlyvisible --name '^Check the Keyboard$' > /dev/null; then
        opened=yes
        break
    fi
    xdotool key Escape Escape
done
[ -n "$opened" ] || fail "Check the Keyboard did not open from the Help menu"
mark=$(wc -l < "$log")
# Every key the check asks for except F1 and F9, as if the desktop kept those two; each is
# taken by the check, said, and does nothing else. Escape twice in a row closes it.
for k in a shift+a space Return BackSpace Tab alt+h alt+r alt+s apostrophe ctrl+r Escape Prior Escape Escape; do
    xdotool key "$k"
    sleep 0.05
done
wait_for 'These never arrived: F1, which would be help, when the function keys are not set to media keys. F9, which would be switch speech output"'
python3 - "$log" "$mark" <<'PY' || fail "a key did something besides being listed"
import json, sys
texts = [json.loads(line)["text"] for line in open(sys.argv[1]).readlines()[int(sys.argv[2]):] if line.strip()]
keys = ["A", "Shift A", "Space", "Return", "Backspace", "Tab", "Alt H", "Alt R", "Alt S", "Apostrophe",
        "Control R", "Escape", "Page Up", "Escape", "Escape"]
assert texts[:-1] == keys and texts[-1].startswith("These never arrived: "), texts
PY
quit
echo "feedback and keyboard check by keys: ok"
