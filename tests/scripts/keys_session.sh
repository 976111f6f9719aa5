# Shared by the key-driven checks: sourced, not run. Sets up a scratch data
# folder and runtime folder, records speech to $log, and gives the helpers
# below. Expects $1 of the sourcing script to be the tarvelo binary.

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

# Waits until the text has been heard n times.
wait_count() {
    for _ in $(seq 200); do
        if [ -f "$log" ] && [ "$(grep -cF -- "$1" "$log")" -ge "$2" ]; then return 0; fi
        sleep 0.1
    done
    fail "heard fewer than $2 times: $1"
}

# Waits until the window titled $1 has the keyboard focus (at most 10 seconds).
# A question is said as its window opens, before the window can take keys: a
# key sent at once would reach the window the question blocks, which drops it.
wait_for_focus() {
    for _ in $(seq 200); do
        [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the window \"$1\" never took the keyboard focus"
}

# A returning user named $1: the start-up goes straight from the title to the welcome.
returning_user() {
    mkdir -p "$TARVELO_DATA_DIR"
    echo '{"speech_mode": "mac_voice", "scheme_chosen": true, "difficulty": "medium"}' \
        > "$TARVELO_DATA_DIR/visual_settings.json"
    echo "{\"name\": \"$1\"}" > "$TARVELO_DATA_DIR/user_profile.json"
}

# Starts the program with an empty speech record and focuses its window.
start() {
    : > "$log"
    "$bin" > "$work/out.txt" 2>&1 &
    pid=$!
    local wid
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvelo$' | head -1) || fail "no window"
    xdotool windowfocus --sync "$wid" || true
}

# Starts a returning user's program and goes from the title through the
# welcome to the main menu, whose title names the user.
start_at_menu() {
    start
    wait_for '"text":"Tarvelo"'
    xdotool key Return
    wait_for 'Press Return to continue to the menu.'
    xdotool key Return
    wait_for "$1's Menu"
}

# Quits through the goodbye and checks the program ended cleanly.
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

# From the main menu's first row, down to a row and into it.
open_row() {
    xdotool key Home
    for _ in $(seq "$1"); do xdotool key Down; done
    wait_for "$2, $(($1 + 1)) of"
    xdotool key Return
}

# From the main menu to Info's "Check for Updates" row, each step heard.
to_check_for_updates() {
    xdotool key i
    wait_for 'Info, '
    xdotool key Return
    wait_for 'About This App'
    for row in 2 3 4 5 6; do
        xdotool key Down
        wait_for ", $row of 9"
    done
}

# Opens Send Feedback from the menu and goes, by keys, to its message as an
# accessibility problem.
to_feedback_message() {
    xdotool key ctrl+alt+f
    wait_for 'Send Feedback. Choose what this is about'
    wait_for_focus 'Send Feedback'
    xdotool key Down
    wait_for 'Accessibility problem - hard to use with my setup, 2 of 7'
    xdotool key Tab
    wait_for '"text":"Your message, text"'
}
