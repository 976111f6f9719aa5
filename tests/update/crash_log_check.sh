#!/usr/bin/env bash
# The crash log as a user meets it, under a real X server: a killed run is
# noted once and read first at the next start; a logout signal quits cleanly
# and writes nothing; in a test build, failures made on purpose are recorded
# with their type and message (an event handler's exception, one nothing
# caught on a worker thread, a segmentation fault, re-raised, and a stack
# overflow on a pool worker and on a thread of its own); the program users
# run ignores that switch.
# Usage (inside an X server, e.g. under xvfb-run): crash_log_check.sh <test build> <tarvelo>
set -euo pipefail

source "$(dirname "$0")/../scripts/keys_session.sh"
release=$(realpath "$2")
crashlog=$TARVELO_DATA_DIR/crash.log
# No core files in the working folder.
ulimit -c 0

# A returning user: the start-up goes from the title to the welcome and the main menu.
returning_user Ada

records() { if [ -f "$crashlog" ]; then grep -c '^===== ' "$crashlog" || true; else echo 0; fi; }
# The first line the welcome screen reads.
welcome_text() {
    python3 - "$log" <<'PY'
import json, sys
texts = [json.loads(line)["text"] for line in open(sys.argv[1]) if line.strip()]
print([t for t in texts if t.endswith("Press Return to continue to the menu.")][0])
PY
}
to_welcome() {
    wait_for '"text":"Tarvelo"'
    xdotool key Return
    wait_for 'Press Return to continue to the menu.'
}
# Runs the program without waiting for a window and gives its exit code.
run_until_it_ends() {
    local rc=0
    TARVELO_TEST_CRASH=$1 timeout 30 "$bin" > "$work/out-$1.txt" 2>&1 || rc=$?
    echo "$rc"
}

# --- kill -9, then a start: the notice is read first, and the log holds one note ------
start_at_menu Ada
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ -f "$TARVELO_DATA_DIR/.running" ] || fail "no marker after kill -9"
start
to_welcome
case "$(welcome_text)" in
"Tarvelo closed unexpectedly last time."*) ;;
*) fail "the welcome did not read the crash notice first: $(welcome_text)" ;;
esac
[ "$(records)" -eq 1 ] || fail "crash.log holds $(records) records after one killed run"
[ "$(grep -c 'did not close cleanly' "$crashlog")" -eq 1 ] || fail "not one unclean-exit note"
xdotool key Return
wait_for "Ada's Menu"
quit

# --- SIGTERM (a logout) quits through the normal quit and writes nothing ----------------
before=$(md5sum < "$crashlog")
start_at_menu Ada
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "SIGTERM ended the program with $?"
pid=
[ "$(md5sum < "$crashlog")" = "$before" ] || fail "SIGTERM wrote to crash.log: $(cat "$crashlog")"
[ ! -e "$TARVELO_DATA_DIR/.running" ] || fail "the marker outlived SIGTERM"
start
to_welcome
case "$(welcome_text)" in
"Tarvelo closed unexpectedly"*) fail "a crash notice after a SIGTERM quit" ;;
esac
xdotool key Return
wait_for "Ada's Menu"
quit
[ "$(md5sum < "$crashlog")" = "$before" ] || fail "a clean start and quit wrote to crash.log"

# --- An exception escaping an event handler: recorded, said, and the program goes on ----
export TARVELO_TEST_CRASH=event
start_at_menu Ada
wait_for 'Something went wrong there. Details were saved to crash dot log in your Tarvelo folder.'
unset TARVELO_TEST_CRASH
kill -0 "$pid" || fail "the program ended after a caught exception"
[ "$(records)" -eq 2 ] || fail "crash.log holds $(records) records after one exception"
grep -q '^std::runtime_error: a failure thrown on purpose from an event handler$' "$crashlog" ||
    fail "no type and message for the exception: $(cat "$crashlog")"
grep -q '^while delivering event [0-9]* to ' "$crashlog" || fail "the record does not say what was delivered"
grep -q ' main + ' "$crashlog" || fail "the stack is not symbolised: $(cat "$crashlog")"
quit

# --- Nothing caught it on a worker thread: one record, then the program ends ------------
rc=$(run_until_it_ends thread)
[ "$rc" -eq 134 ] || fail "an uncaught exception ended the program with $rc, not SIGABRT"
[ "$(records)" -eq 3 ] || fail "crash.log holds $(records) records: $(cat "$crashlog")"
grep -q '^std::logic_error: a failure thrown on purpose on a worker thread$' "$crashlog" ||
    fail "no type and message for the uncaught exception"
grep -q 'Tarvelo stopped on' "$crashlog" && fail "the abort after a recorded exception was noted again"
rm -f "$TARVELO_DATA_DIR/.running"

# --- A segmentation fault: a short note, and the signal ends the program as it would ---
rc=$(run_until_it_ends segv)
[ "$rc" -eq 139 ] || fail "SIGSEGV ended the program with $rc"
[ "$(records)" -eq 4 ] || fail "crash.log holds $(records) records: $(cat "$crashlog")"
tail -n 2 "$crashlog" | grep -q '^Tarvelo stopped on a segmentation fault (SIGSEGV)\.$' || fail "no signal note"
rm -f "$TARVELO_DATA_DIR/.running"

# --- A stack overflow away from the main thread: noted like any other crash ----------------
records_before=$(records)
for kind in overflow-pool overflow-thread; do
    rc=$(run_until_it_ends $kind)
    [ "$rc" -eq 139 ] || fail "a stack overflow ($kind) ended the program with $rc"
    records_before=$((records_before + 1))
    [ "$(records)" -eq "$records_before" ] || fail "no record of the stack overflow ($kind): $(cat "$crashlog")"
    tail -n 2 "$crashlog" | grep -q '^Tarvelo stopped on a segmentation fault (SIGSEGV)\.$' ||
        fail "no signal note for the stack overflow ($kind)"
    rm -f "$TARVELO_DATA_DIR/.running"
done

# --- The program users run has no such switch ---------------------------------------------
bin=$release
export TARVELO_TEST_CRASH=event
start_at_menu Ada
unset TARVELO_TEST_CRASH
quit
[ "$(records)" -eq 6 ] || fail "the release build failed on purpose: $(cat "$crashlog")"
grep -q 'Something went wrong' "$log" && fail "the release build said something went wrong"

echo "crash log: ok"
