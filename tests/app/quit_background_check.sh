#!/usr/bin/env bash
# Quitting while slow work runs in the background, by keys as a user does:
# an update download on a slow line (its own limit is three hours), feedback
# to a host that takes 19 seconds to answer, and the spell check of a long
# journal entry. The goodbye is ended with Return at once; the program must
# be gone within about a second of it, leave nothing half-downloaded, and
# keep the feedback queued for the next start. Escape stops a long spell
# check at once, and one run of 80,000 letters is reported at once.
# Usage (inside an X server, e.g. under xvfb-run):
#   quit_background_check.sh <test build> <signing tool> <resources folder>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/keys_session.sh"
sign=$(realpath "$2")
resources=$(realpath "$3")
setxkbmap us 2>/dev/null || true
crashlog=$TARVELO_DATA_DIR/crash.log
# Where a download goes while it arrives: nothing may be left there.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"

servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null || true; done; cleanup' EXIT
start_server() { # SCRIPT ARGS... : sets $port
    local out=$work/server-${#servers[@]}.txt
    python3 "$@" > "$out" 2>&1 &
    servers+=($!)
    port=
    for _ in $(seq 100); do
        port=$(sed -n 's/^PORT //p' "$out" 2>/dev/null)
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    fail "a mock host did not start: $*"
}

returning_user Ada

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until the recorded speech holds the text and says how many ms after `since` it came.
ms_until() { # TEXT SINCE
    for _ in $(seq 400); do
        if grep -qF -- "$1" "$log"; then
            echo $(($(now_ms) - $2))
            return 0
        fi
        sleep 0.025
    done
    fail "never heard: $1"
}

# The goodbye, ended at once with Return; the program must then be gone within 1.5 seconds.
goodbye_and_gone() { # WHAT
    wait_for '"Goodbye!"'
    local ended
    ended=$(now_ms)
    xdotool key Return
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
    local took=$(($(now_ms) - ended))
    kill -0 "$pid" 2>/dev/null && fail "$1: still running 3 s after the goodbye"
    local rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "$1: ended with $rc"
    [ "$took" -lt 1500 ] || fail "$1: gone $took ms after the goodbye"
    [ ! -e "$crashlog" ] || fail "$1: a crash record: $(cat "$crashlog")"
    echo "$1: gone $took ms after the goodbye"
}

# --- Feedback to a host that takes 19 seconds ---------------------------------------------------
start_server "$here/../update/mock_feedback_server.py"
feedback="http://127.0.0.1:$port"
python3 -c 'import sys, urllib.request; urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=b"{\"delay\": 19}"))' \
    "$feedback/__program"
export TARVELO_TEST_FEEDBACK_URL=$feedback/beta/feedback
start_at_menu Ada
xdotool key ctrl+alt+f
wait_for 'Send Feedback. Choose what this is about'
wait_for_focus 'Send Feedback'
xdotool key Tab
wait_for '"text":"Your message, text"'
xdotool type --delay 30 'Slow host'
xdotool key ctrl+Return
wait_for 'Send this feedback? Send this bug? Slow host'
wait_for_focus 'Send this feedback?'
xdotool key Return
wait_for 'Sending your feedback.'
sleep 1
kill -TERM "$pid"
goodbye_and_gone "feedback to a slow host"
python3 - "$TARVELO_DATA_DIR" <<'PY' || fail "the feedback was not kept for the next start"
import json, os, sys
queue = json.load(open(os.path.join(sys.argv[1], "feedback_queue.json")))
assert [r["message"] for r in queue] == ["Slow host"], queue
assert not os.path.exists(os.path.join(sys.argv[1], "feedback_draft.json")), "queued and kept as a draft too"
PY
unset TARVELO_TEST_FEEDBACK_URL

# --- An update download on a slow line ----------------------------------------------------------
# A copy installed as users have it: the program and its resources in one folder.
prefix=$work/opt/tarvelo
mkdir -p "$prefix/bin" "$prefix/share"
cp "$bin" "$prefix/bin/tarvelo"
cp -a "$resources" "$prefix/share/tarvelo"
mkdir -p "$work/host/updates"
head -c 4000000 /dev/urandom > "$work/host/tarvelo-9.9.9.tar.gz"
start_server "$here/../update/mock_update_server.py" --root "$work/host"
host="http://127.0.0.1:$port"
"$sign" keygen "$work/release.key" > "$work/key.txt"
"$sign" manifest --version 9.9.9 --url "$host/tarvelo-9.9.9.tar.gz" --archive "$work/host/tarvelo-9.9.9.tar.gz" \
    --notes "Faster lookups" > "$work/manifest.json"
"$sign" sign "$work/release.key" "$work/manifest.json" > "$work/host/updates/tarvelo-linux.json"
# 1 KiB every half second: the 4 MB would take more than half an hour.
python3 -c 'import sys, urllib.request; urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=sys.argv[2].encode()))' \
    "$host/__program" '{"path": "/tarvelo-9.9.9.tar.gz", "trickle": 0.5}'
bin=$prefix/bin/tarvelo
export TARVELO_TEST_UPDATE_FEED=$host/updates/tarvelo-linux.json TARVELO_TEST_UPDATE_KEYS=$(cat "$work/key.txt")
start_at_menu Ada
main=$(xdotool getwindowfocus)
to_check_for_updates
xdotool key Return
wait_for 'Tarvelo has an update. Version 9.9.9 is available.'
wait_for_focus 'Tarvelo has an update.'
xdotool key Return
wait_for 'Downloading. This may take a moment.'
for _ in $(seq 100); do ls "$TMPDIR"/tarvelo-update-*/* > /dev/null 2>&1 && break; sleep 0.1; done
ls "$TMPDIR"/tarvelo-update-*/* > /dev/null 2>&1 || fail "the download never began"
sleep 1
# Back in the main window, whose keys the update dialog held.
xdotool windowfocus --sync "$main" || true
xdotool key ctrl+q
goodbye_and_gone "an update download on a slow line"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the cut download was left behind: $(ls -R "$TMPDIR")"
unset TARVELO_TEST_UPDATE_FEED TARVELO_TEST_UPDATE_KEYS

# --- The spell check of a long entry, and of one run of 80,000 letters ---------------------------
# An unfinished entry the journal offers back: 40,000 made-up words, none of them one letter
# away from a real word, so each is searched for suggestions as far as the checker goes.
draft() { # CONTENT-PYTHON-EXPRESSION
    python3 - "$TARVELO_DATA_DIR/journal_draft.json" "$1" <<'PY'
import json, random, sys
random.seed(7)
consonants = "bcdfghjklmnpqrstvwxz"
content = eval(sys.argv[2])
json.dump({"title": "Long", "content": content, "entry_id": None,
           "saved_at": "2026-01-02T03:04:05.000000"}, open(sys.argv[1], "w"))
PY
}
open_draft() {
    open_row 4 Journal
    wait_for "Ada's Journal (0 entries)"
    xdotool key Return
    wait_for "Recover your unfinished entry 'Long',"
    xdotool key Return
    wait_for 'Recovered '
}
draft '" ".join("".join(random.choice(consonants) for _ in range(7)) for _ in range(40000))'
start_at_menu Ada
open_draft
: > "$log"
xdotool key ctrl+shift+semicolon
wait_for 'Checking spelling, please wait.'
sleep 2
pressed=$(now_ms)
xdotool key Escape
echo "Escape during a long spell check: stopped $(ms_until 'Spell check cancelled.' "$pressed") ms after the key"
: > "$log"
xdotool key ctrl+shift+semicolon
wait_for 'Checking spelling, please wait.'
sleep 2
kill -TERM "$pid"
goodbye_and_gone "a long spell check"

draft '"Hello " + "a" * 80000 + " world."'
start_at_menu Ada
open_draft
: > "$log"
pressed=$(now_ms)
xdotool key ctrl+shift+semicolon
echo "80,000 letters: found $(ms_until 'Word 1 of 1. A run of 80000 letters with no space, beginning aaaaaaaaaaaa. No suggestions.' "$pressed") ms after the key"
kill -TERM "$pid"
goodbye_and_gone "the spell check's question"
echo "quit during background work: ok"
