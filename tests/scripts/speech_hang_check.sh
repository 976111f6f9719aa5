#!/usr/bin/env bash
# The program with a speech server that never answers a text (as one that
# cannot open its sound device): it starts, says on screen that speech is not
# working, still answers keys, and Control+Q and SIGTERM each end it within the
# goodbye's time plus 2 seconds.
# Usage (inside an X server, e.g. under xvfb-run -a): speech_hang_check.sh <tarvelo binary>
set -u

bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
sock=/tmp/tarvelo-hang-$$.sock
server=
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work" "$sock"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program output"
    cat "$work"/err*.txt 2>/dev/null
    exit 1
}

python3 "$here/silent_speechd.py" "$sock" &
server=$!
for _ in $(seq 200); do [ -S "$sock" ] && break; sleep 0.05; done
[ -S "$sock" ] || fail "the silent server did not start"

mkdir -p "$work/data" && mkdir -m 700 "$work/run"
export TARVELO_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
export SPEECHD_ADDRESS=unix_socket:$sock SPEECHD_CMD=/nonexistent/tarvelo-test/speech-dispatcher
export SDL_AUDIODRIVER=dummy TARVELO_SCREEN_READER=0 QT_QPA_PLATFORM=xcb
unset TARVELO_SPEECH TARVELO_SPEECH_LOG

# The goodbye lasts the logo's length and a quarter second, at least 1.5 s and at most 8 s.
logo=$(dirname "$bin")/resources/sounds/tv_goodbye_logo.wav
bound_ms=$(python3 - "$logo" <<'PY'
import sys, wave
try:
    with wave.open(sys.argv[1]) as w:
        length = w.getnframes() / w.getframerate()
except Exception:
    length = 8
print(int((max(min(length + 0.25, 8), 1.5) + 2) * 1000))
PY
)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the program and waits for its window and the notice.
start() {
    "$bin" >"$work/err$1.txt" 2>&1 &
    pid=$!
    local began
    began=$(now_ms)
    local wid=
    for _ in $(seq 200); do
        wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended while starting"
        sleep 0.1
    done
    [ -n "$wid" ] || fail "no window within 20 s"
    window=$wid
    for _ in $(seq 100); do
        grep -q "Speech is not working" "$work/err$1.txt" && break
        sleep 0.1
    done
    grep -q "Speech is not working" "$work/err$1.txt" || fail "nothing said that speech is not working"
    echo "start $1: window and notice after $(($(now_ms) - began)) ms"
}

# Waits for the program to end; prints how long that took from $1 (ms).
ended_within() {
    local from=$1
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && fail "still running $(($(now_ms) - from)) ms after the quit"
    wait "$pid"
    local rc=$?
    local took=$(($(now_ms) - from))
    pid=
    [ $rc -eq 0 ] || fail "ended with $rc"
    [ $took -le "$bound_ms" ] || fail "took $took ms to end, more than $bound_ms"
    echo "ended $took ms after the quit (bound $bound_ms ms)"
}

# --- Control+Q ---------------------------------------------------------------------
start 1
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
# The program still answers keys: Return leaves the title screen.
before=$(xdotool getwindowname "$window")
xdotool key --clearmodifiers Return
for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" != "$before" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowname "$window")" != "$before" ] || fail "Return did nothing while speech hung"
from=$(now_ms)
xdotool key --clearmodifiers ctrl+q
ended_within "$from"
[ "$(grep -c "Speech is not working" "$work/err1.txt")" -eq 1 ] || fail "told more than once"

# --- SIGTERM ------------------------------------------------------------------------
start 2
from=$(now_ms)
kill -TERM "$pid"
ended_within "$from"

echo "PASS: a speech server that never answers holds neither the window nor the quit"
