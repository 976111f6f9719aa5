#!/usr/bin/env bash
# A logout (SIGTERM), a closed terminal (SIGHUP) or Control+C (SIGINT) while
# a window is open over the main one, each opened by keys as a user does: the
# quit question, the quick note and its discard question, Send Feedback and
# its read-back, Preferences, Check the Keyboard, Export Statistics and the
# spell check of a journal entry; and, with the stand-in session manager, an
# X11 desktop's logout (save, then leave) with the quick note open. Each time
# the program says its goodbye, ends with 0 and leaves no crash record and no
# running marker, and what was typed is kept: the quick note and the feedback
# come back when next opened, the journal entry is offered again.
# Usage (inside an X server, e.g. under xvfb-run):
#   quit_dialogs_check.sh <tarvelo> [<mini session manager>]
set -euo pipefail

source "$(dirname "$0")/../scripts/keys_session.sh"
session_manager=${2:+$(realpath "$2")}
setxkbmap us 2>/dev/null || true
crashlog=$TARVELO_DATA_DIR/crash.log

returning_user Ada

# Sends the signal and checks the program ended cleanly through its goodbye.
signal_and_check() { # SIGNAL WHAT
    : > "$log"
    local started
    started=$(date +%s%N)
    kill -"$1" "$pid"
    wait_for '"Goodbye!"'
    for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$2: still running 15 s after SIG$1"
    local rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "$2: SIG$1 ended the program with $rc: $(tail -5 "$work/out.txt")"
    [ ! -e "$crashlog" ] || fail "$2: a crash record after SIG$1: $(cat "$crashlog")"
    [ ! -e "$TARVELO_DATA_DIR/.running" ] || fail "$2: the running marker outlived SIG$1"
    echo "$2, SIG$1: ended cleanly $(((($(date +%s%N) - started) / 1000000))) ms after the signal"
}

# Opens a window from the menu bar by keys: Alt alone takes the menu bar, the
# keys given go to the item, Return chooses it.
menu_item() { # KEYS WINDOW
    for _ in 1 2 3; do
        xdotool key alt
        sleep 0.3
        # shellcheck disable=SC2086
        xdotool key $1 Return
        if timeout 5 xdotool search --sync --onlyvisible --name "^$2\$" > /dev/null; then return 0; fi
        xdotool key Escape Escape
    done
    fail "$2 did not open from the menu bar"
}

json_field() { # FILE KEY
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2"
}

# --- The quit question ---------------------------------------------------------------------
start_at_menu Ada
xdotool key End Return
wait_for 'Are you sure you want to quit?'
wait_for_focus 'Are you sure you want to quit?'
signal_and_check TERM "the quit question"

# --- The quick note, then its discard question --------------------------------------------
start_at_menu Ada
xdotool key ctrl+shift+n
wait_for 'Quick Note. Type a title'
wait_for_focus 'Quick Note'
xdotool type --delay 30 'Shopping'
xdotool key Tab
xdotool type --delay 30 'Buy milk'
wait_for '"text":"k"'
signal_and_check HUP "the quick note"
[ "$(json_field "$TARVELO_DATA_DIR/quick_note_draft.json" title)" = "Shopping" ] || fail "the note's title was lost"
[ "$(json_field "$TARVELO_DATA_DIR/quick_note_draft.json" content)" = "Buy milk" ] || fail "the note was lost"

start_at_menu Ada
xdotool key ctrl+shift+n
wait_for 'Your unfinished quick note is back.'
wait_for_focus 'Quick Note'
xdotool key Escape
wait_for 'Discard this quick note? Discard or Keep Writing.'
wait_for_focus 'Discard this quick note?'
signal_and_check INT "the quick note's discard question"
[ "$(json_field "$TARVELO_DATA_DIR/quick_note_draft.json" content)" = "Buy milk" ] ||
    fail "the note was lost at the discard question"

# --- Send Feedback, then its read-back ------------------------------------------------------
start_at_menu Ada
to_feedback_message
xdotool type --delay 30 'The hint key is silent'
wait_for '"text":"t"'
signal_and_check TERM "Send Feedback"
draft=$TARVELO_DATA_DIR/feedback_draft.json
[ "$(json_field "$draft" message)" = "The hint key is silent" ] || fail "the feedback was lost"
[ "$(json_field "$draft" type)" = "accessibility" ] || fail "the feedback's kind was lost"
[ "$(stat -c %a "$draft")" = 600 ] || fail "the feedback draft is readable by others"
[ ! -e "$TARVELO_DATA_DIR/feedback_queue.json" ] || fail "unsent feedback was queued for sending"

start_at_menu Ada
xdotool key ctrl+alt+f
wait_for 'Your unfinished feedback is back. Send Feedback.'
wait_for_focus 'Send Feedback'
xdotool key ctrl+Return
wait_for 'Send this feedback? Send this accessibility problem? The hint key is silent Also attached'
wait_for_focus 'Send this feedback?'
signal_and_check TERM "the feedback's read-back"
[ "$(json_field "$draft" message)" = "The hint key is silent" ] || fail "the feedback was lost at the read-back"

# --- Preferences ------------------------------------------------------------------------------
start_at_menu Ada
xdotool key ctrl+comma
wait_for_focus 'Preferences'
signal_and_check TERM "Preferences"

# --- Check the Keyboard (a window with an event loop of its own): Help's third item ----------
start_at_menu Ada
menu_item "Left Down Down Down" 'Check the Keyboard'
signal_and_check TERM "Check the Keyboard"

# --- Export Statistics: the File menu's third item ---------------------------------------------
start_at_menu Ada
menu_item "Right Down Down Down" 'Export Statistics'
signal_and_check HUP "Export Statistics"

# --- A journal entry's spell check ------------------------------------------------------------
start_at_menu Ada
open_row 4 Journal
wait_for "Ada's Journal (0 entries)"
xdotool key Return
wait_for 'Enter a title for your journal entry.'
xdotool type --delay 40 'Library'
xdotool key Return
wait_for "Ada's entry: Library."
xdotool type --delay 40 'I went to the libary today.'
wait_for '"text":"period"'
xdotool key ctrl+shift+semicolon
wait_for 'Word 1 of 1. libary.'
wait_for_focus 'Check Spelling'
signal_and_check TERM "the spell check"
[ "$(json_field "$TARVELO_DATA_DIR/journal_draft.json" content)" = "I went to the libary today." ] ||
    fail "the journal entry was lost"

start_at_menu Ada
open_row 4 Journal
wait_for "Ada's Journal (0 entries)"
xdotool key Return
wait_for "Recover your unfinished entry 'Library', 6 words? Yes or No."
wait_for_focus "Recover your unfinished entry 'Library', 6 words?"
signal_and_check TERM "the journal's recovery question"

# --- An X11 session's logout: the session manager asks for a save, then says leave ------------
if [ -n "$session_manager" ]; then
    rm -f "$TARVELO_DATA_DIR/quick_note_draft.json"
    "$session_manager" > "$work/session.txt" 2>&1 &
    manager=$!
    trap 'kill $manager 2>/dev/null || true; cleanup' EXIT
    for _ in $(seq 100); do grep -q '^LISTEN ' "$work/session.txt" && break; sleep 0.05; done
    SESSION_MANAGER=$(sed -n 's/^LISTEN //p' "$work/session.txt")
    [ -n "$SESSION_MANAGER" ] || fail "the session manager did not start: $(cat "$work/session.txt")"
    export SESSION_MANAGER ICEAUTHORITY=$work/iceauthority
    start_at_menu Ada
    for _ in $(seq 100); do grep -q '^REGISTERED' "$work/session.txt" && break; sleep 0.1; done
    grep -q '^REGISTERED' "$work/session.txt" || fail "the program did not join the session"
    xdotool key ctrl+shift+n
    wait_for 'Quick Note. Type a title'
    wait_for_focus 'Quick Note'
    xdotool type --delay 30 'Call Ben'
    wait_for '"text":"n"'
    : > "$log"
    kill -USR1 "$manager"
    wait_for '"Goodbye!"'
    for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "still running 15 s after the session ended: $(cat "$work/session.txt")"
    rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "the session's end ended the program with $rc"
    grep -qx 'SAVE-DONE 1' "$work/session.txt" || fail "the save was not confirmed: $(cat "$work/session.txt")"
    grep -q 'Discard this quick note' "$log" && fail "the logout asked a question nobody can answer"
    [ ! -e "$crashlog" ] || fail "a crash record after the session ended: $(cat "$crashlog")"
    [ ! -e "$TARVELO_DATA_DIR/.running" ] || fail "the running marker outlived the session"
    [ "$(json_field "$TARVELO_DATA_DIR/quick_note_draft.json" title)" = "Call Ben" ] ||
        fail "the note was lost at the logout"
    echo "an X11 session's logout: ended cleanly"
    unset SESSION_MANAGER
fi
echo "quit with a window open: ok"
