#!/usr/bin/env bash
# The writing tools by keys alone, as a blind user meets them, under a real X
# server with speech recorded: a word looked up against the local mock
# dictionary and its rows browsed; a journal entry written, spell-checked with
# a suggestion accepted, and saved; a second entry started, the program killed
# with SIGKILL, started again, and the draft offered and recovered word for word.
# Usage (inside an X server, e.g. under xvfb-run): writing_tools_keys_check.sh <tarvelo binary>
set -euo pipefail

source "$(dirname "$0")/keys_session.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
server=
trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi; cleanup' EXIT

# The local dictionary: Wiktionary's page source from the lookup fixtures.
python3 "$here/mock_dictionary_server.py" --host 127.0.0.1 --port 0 --fixtures "$here/fixtures/lookup" \
    > "$work/server.txt" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q '^PORT ' "$work/server.txt" 2>/dev/null && break; sleep 0.05; done
port=$(sed -n 's/^PORT //p' "$work/server.txt")
[ -n "$port" ] || fail "the mock dictionary did not start"
export TARVELO_WIKTIONARY_BASE=http://127.0.0.1:$port TARVELO_FREEDICT_BASE=http://127.0.0.1:$port

# A user who has been here before: named, with the look chosen.
mkdir -p "$TARVELO_DATA_DIR"
echo '{"name": "Ada", "created": "2026-01-01T10:00:00.000000"}' > "$TARVELO_DATA_DIR/user_profile.json"
echo '{"speech_mode": "mac_voice", "scheme_chosen": true, "music": false}' \
    > "$TARVELO_DATA_DIR/visual_settings.json"

# --- The dictionary ----------------------------------------------------------------
start_at_menu Ada
open_row 3 Dictionary
wait_for 'Dictionary and Thesaurus. Type any word'
xdotool type --delay 60 'lantern'
wait_for '"text":"n"'
xdotool key Return
wait_for 'Looking up lantern'
wait_for 'Definitions: lantern. '
xdotool key Down
wait_for 'Pronunciation (phonetic symbols): '
xdotool key Down
wait_for 'Definition 1 (noun): A case of transparent material'
xdotool key ctrl+2
wait_for 'Browsing '
xdotool key Escape
wait_for 'Back to the search field.'
xdotool key Escape
wait_for 'Exiting dictionary.'
wait_for "Ada's Menu"

# --- A journal entry, spell-checked and saved ---------------------------------------
open_row 4 Journal
wait_for "Ada's Journal (0 entries)"
xdotool key Return
wait_for 'Enter a title for your journal entry.'
xdotool type --delay 40 'First day'
xdotool key Return
wait_for "Ada's entry: First day."
xdotool type --delay 40 'I went to the libary today.'
wait_for '"text":"period"'
xdotool key ctrl+shift+semicolon
wait_for 'Found 1 word to check.'
wait_for 'Word 1 of 1. libary. Suggestions: 1. library'
xdotool key 1
wait_for 'Replaced libary with library.'
wait_for 'Spell check finished.'
xdotool key ctrl+s
wait_for 'Entry saved. 6 words.'
xdotool key Escape
wait_for "Ada's Journal (1 entry)"

# --- A second entry, then a kill ------------------------------------------------------
xdotool key Home Return
wait_for 'Enter a title for your journal entry.'
xdotool type --delay 40 'Second'
xdotool key Return
wait_for "Ada's entry: Second."
typed='Nothing typed here may be lost, not even this.'
xdotool type --delay 40 "$typed"
wait_for '"text":"period"'
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=

start_at_menu Ada
open_row 4 Journal
wait_for "Ada's Journal (1 entry)"
xdotool key Return
wait_for "Recover your unfinished entry 'Second', 9 words? Yes or No."
wait_for_focus "Recover your unfinished entry 'Second', 9 words?"
xdotool key Return
wait_for 'Recovered 9 words. Second.'
xdotool key ctrl+s
wait_for 'Entry saved. 9 words.'

python3 - "$TARVELO_DATA_DIR" "$typed" <<'PY' || fail "the journal on disk"
import json, os, stat, sys
data, typed = sys.argv[1], sys.argv[2]
entries = json.load(open(f"{data}/journal_entries.json"))
assert [e["title"] for e in entries] == ["First day", "Second"], entries
assert entries[0]["content"] == "I went to the library today.", entries[0]
assert entries[1]["content"] == typed, (entries[1]["content"], typed)
mode = stat.S_IMODE(os.stat(f"{data}/journal_entries.json").st_mode)
assert mode == 0o600, oct(mode)
assert not os.path.exists(f"{data}/journal_draft.json"), "a saved entry leaves no draft"
PY
quit
echo "writing tools by keys: ok"
