#!/usr/bin/env bash
# Starts the program as a user would, under a real X server without a screen:
# one window with its menu bar, one running copy, a menu key and a function
# key that work, Control+Q that says goodbye and saves, and a crash marker that
# only a killed run leaves behind.
# Usage: xvfb-run -a tests/app/shell_launch_test.sh path/to/tarvelo
set -u
app="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-launch-XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- speech"; cat "$scratch/speech.log" 2>/dev/null; echo "--- output"; cat "$scratch"/out*.txt 2>/dev/null; exit 1; }

mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
export TARVELO_DATA_DIR="$scratch/data" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config"
export SDL_AUDIODRIVER=dummy TARVELO_SPEECH=record TARVELO_SPEECH_LOG="$scratch/speech.log" TARVELO_SCREEN_READER=0
unset QT_QPA_PLATFORM

# Waits up to $2 seconds for the command in $1 to succeed.
waitFor() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}
said() { grep -qF "\"text\":\"$1" "$scratch/speech.log" 2>/dev/null; }
spoken() { wc -l <"$scratch/speech.log" 2>/dev/null || echo 0; }
windowsOf() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }

start() {
    "$app" >"$scratch/out$1.txt" 2>&1 &
    pid=$!
    pids+=("$pid")
    waitFor '[ -n "$(windowsOf $pid)" ]' 20 || fail "no window appeared"
    window=$(windowsOf "$pid")
    waitFor 'said "Tarvelo"' 20 || fail "the first screen said nothing"
}

# --- First start: a window, its marker, and the keys ---------------------------
start 1
[ -f "$scratch/data/.running" ] || fail "no .running marker while running"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# A function key (an alias) and a menu key both reach their commands, which answer.
before=$(spoken)
xdotool key --clearmodifiers F6
waitFor '[ "$(spoken)" -gt "$before" ]' 10 || fail "F6 did not reach the play time command"
before=$(spoken)
xdotool key --clearmodifiers ctrl+shift+m
waitFor '[ "$(spoken)" -gt "$before" ]' 10 || fail "Control+Shift+M did not reach the menu bar"
# The colon key, pressed as the help names it; two shortcuts matching it would leave Qt running neither.
xdotool key --clearmodifiers ctrl+shift+semicolon
waitFor 'said "That works in the journal editor."' 10 || fail "Control+Shift+; did not reach check spelling"

# --- A second start raises the first and leaves ---------------------------------
begin=$SECONDS
"$app" >"$scratch/out2.txt" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "the second copy ended with $rc"
[ $((SECONDS - begin)) -le 5 ] || fail "the second copy took too long to leave"
count=$(xdotool search --onlyvisible --classname tarvelo 2>/dev/null | wc -l)
[ "$count" -eq 1 ] || fail "$count windows after the second start"
kill -0 "$pid" 2>/dev/null || fail "the first copy ended"

# --- Control+Q says goodbye and quits within the goodbye's bounds ---------------
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
begin=$(date +%s%N)
xdotool key --clearmodifiers ctrl+q
waitFor 'said "Goodbye!"' 5 || fail "no goodbye"
waitFor '! kill -0 $pid 2>/dev/null' 12 || fail "still running after the goodbye"
wait "$pid"
rc=$?
elapsed=$(( ($(date +%s%N) - begin) / 1000000 ))
[ $rc -eq 0 ] || fail "quit ended with $rc"
[ $elapsed -ge 1400 ] || fail "the goodbye was cut short ($elapsed ms)"
[ $elapsed -le 10000 ] || fail "the goodbye took $elapsed ms"
for f in session_data.json user_profile.json; do
    [ -s "$scratch/data/$f" ] || fail "$f was not written"
done
[ ! -e "$scratch/data/.running" ] || fail "the marker is still there after a clean quit"

# --- A killed run leaves the marker ---------------------------------------------
start 3
kill -9 "$pid"
wait "$pid" 2>/dev/null
[ -f "$scratch/data/.running" ] || fail "no marker after kill -9"

# --- A logout signal also quits cleanly -----------------------------------------
: >"$scratch/speech.log"
start 4
kill -TERM "$pid"
waitFor '! kill -0 $pid 2>/dev/null' 12 || fail "SIGTERM did not end the program"
wait "$pid"
rc=$?
[ $rc -eq 0 ] || fail "SIGTERM ended with $rc"
[ ! -e "$scratch/data/.running" ] || fail "the marker is still there after SIGTERM"
grep -q "did not close cleanly" "$scratch/data/crash.log" || fail "the killed run was not noted"

echo "PASS: launch, single copy, keys, goodbye, saved stores, crash marker"
