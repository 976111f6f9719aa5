#!/usr/bin/env bash
# An installed copy updates itself as a user does it: a scratch install of
# version 1.2.0 finds version 9.9.9 on a local update host, the user chooses
# Info, Check for Updates, Update with real key presses, the program quits and
# the new copy starts in its place and clears the leftovers. Then the same
# install is offered a tarball holding "../evil": it says so, keeps running and
# stays 1.2.0, and nothing is written outside its staging folder.
# Usage (inside an X server, e.g. under xvfb-run):
#   update_install_check.sh BUILD_DIR TEST_BUILD TEST_BUILD_NEXT SIGN_TOOL
set -euo pipefail

build=$(realpath "$1")
test_build=$(realpath "$2")
test_build_next=$(realpath "$3")
sign=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
source "$here/../scripts/keys_session.sh" "$test_build"
server=
trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi; cleanup' EXIT

prefix=$work/opt/tarvelo
bin=$prefix/bin/tarvelo

# Brings the window with this exact title to the front.
focus() {
    local wid
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) || fail "no window $1"
    xdotool windowfocus --sync "$wid" || true
}

install_test_build() {
    rm -rf "$prefix"
    TARVELO_DESKTOP_DIR=$work/applications cmake --install "$build" --prefix "$prefix" > "$work/install.txt" ||
        fail "cmake --install: $(tail -3 "$work/install.txt")"
    # The test build: the same program, but it may fetch from this machine over plain HTTP.
    cp "$test_build" "$bin"
}

# --- A scratch install of the test build, and a newer copy to update it to ----------------------
install_test_build
entry=$work/applications/org.tarvelo.Tarvelo.desktop
[ -f "$entry" ] || fail "no desktop entry for the launcher"
grep -qxF "Exec=\"$bin\"" "$entry" || fail "the desktop entry does not start $bin"
[ -f "$prefix/share/icons/hicolor/scalable/apps/org.tarvelo.Tarvelo.svg" ] || fail "no icon"

mkdir -p "$work/next" "$work/host/updates"
cp -a "$prefix" "$work/next/tarvelo"
cp "$test_build_next" "$work/next/tarvelo/bin/tarvelo"
"$sign" pack "$work/next/tarvelo" "$work/host/tarvelo-9.9.9.tar.gz"
key=$("$sign" keygen "$work/release.key")

python3 "$here/mock_update_server.py" --root "$work/host" > "$work/port.txt" &
server=$!
for _ in $(seq 100); do grep -q PORT "$work/port.txt" 2>/dev/null && break; sleep 0.05; done
base="http://127.0.0.1:$(awk '{print $2}' "$work/port.txt")"

publish() { # ARCHIVE VERSION
    "$sign" manifest --version "$2" --url "$base/$(basename "$1")" --archive "$1" \
        --notes "Faster lookups" > "$work/manifest.json"
    "$sign" sign "$work/release.key" "$work/manifest.json" > "$work/host/updates/tarvelo-linux.json"
}
publish "$work/host/tarvelo-9.9.9.tar.gz" 9.9.9

export TARVELO_TEST_UPDATE_FEED=$base/updates/tarvelo-linux.json TARVELO_TEST_UPDATE_KEYS=$key
mkdir -p "$TARVELO_DATA_DIR"
echo '{"name": "Ada"}' > "$TARVELO_DATA_DIR/user_profile.json"

main=
start_at_menu() {
    start
    main=$(xdotool getwindowfocus)
    wait_for '"text":"Tarvelo"'
    xdotool key Return
    wait_for 'Press Return to continue to the menu.'
    xdotool key Return
    wait_for "Ada's Menu"
}

quit_main() {
    xdotool windowfocus --sync "$main" || true
    quit
}

# Info, then Check for Updates, then Update on the offer.
check_and_accept() {
    to_check_for_updates
    wait_for '"Check for Updates, 6 of 9"'
    xdotool key Return
    wait_for 'Checking for a new version.'
    wait_for 'Tarvelo has an update. Version 9.9.9 is available. You have version 1.2.0.'
    focus 'Tarvelo has an update.'
    xdotool key Return
    wait_for 'Downloading. This may take a moment.'
}

verified_as() { # VERSION
    "$bin" --verify-manifest "$work/host/updates/tarvelo-linux.json" > "$work/verify.txt" || true
    grep -qF "  $1 is not      :" "$work/verify.txt" || fail "the installed copy is not $1: $(cat "$work/verify.txt")"
}

# Every path in the scratch folder but the staging folder and the run's own records.
outside_staging() {
    (cd "$work" && find . -path ./data/update-staging -prune -o -path ./run -prune -o -print |
        grep -v -e '^./speech.log$' -e '^./out.txt$' -e '^./config' -e '^./data/[^/]*$' | sort)
}

# --- The update -----------------------------------------------------------------------------------
start_at_menu
# The automatic check after start-up found it too: the menu says so when next reached.
notice='Tarvelo has an update. Version 9.9.9 is available. To install it, open Info and choose Check for Updates.'
for _ in $(seq 20); do
    xdotool key i
    wait_for 'Info, '
    : > "$log"
    xdotool key Return
    wait_for 'About This App'
    xdotool key Escape
    wait_for "Ada's Menu"
    grep -qF "$notice" "$log" && break
done
wait_for "$notice"

check_and_accept
wait_for 'Installing. Tarvelo will close and open again.'
wait_for '"Goodbye!"'
: > "$log"
xdotool key Return
# The same process, now the new program: it starts, and clears what the update left.
wait_for '"text":"Tarvelo"'
kill -0 "$pid" 2>/dev/null || fail "the new copy did not start"
for _ in $(seq 100); do
    [ ! -e "$prefix.replaced" ] && [ ! -e "$TARVELO_DATA_DIR/update-staging" ] && break
    sleep 0.1
done
[ ! -e "$prefix.replaced" ] || fail "the old copy is still beside the new one"
[ ! -e "$TARVELO_DATA_DIR/update-staging" ] || fail "the staging folder is still there"
# pack put it in without its symbols: the new program as strip leaves it.
strip -o "$work/next-stripped" "$test_build_next"
cmp -s "$bin" "$work/next-stripped" || fail "the installed program is not the new one"
verified_as 9.9.9
focus Tarvelo
main=$(xdotool getwindowfocus)
xdotool key Return
wait_for 'Press Return to continue to the menu.'
xdotool key Return
wait_for "Ada's Menu"
quit_main

# --- A hostile update: refused, and 1.2.0 keeps running --------------------------------------------
install_test_build
python3 - "$work/host/tarvelo-9.9.9.tar.gz" "$work/next/tarvelo" <<'PY'
import sys, tarfile
with tarfile.open(sys.argv[1], "w:gz") as t:
    t.add(sys.argv[2], arcname=".")
    evil = tarfile.TarInfo("../evil")
    evil.size = 0
    t.addfile(evil)
PY
publish "$work/host/tarvelo-9.9.9.tar.gz" 9.9.9
rm -f "$TARVELO_DATA_DIR/last_app_check.json"
before=$(outside_staging)
start_at_menu
check_and_accept
wait_for 'The update could not be installed. the download could not be unpacked'
kill -0 "$pid" 2>/dev/null || fail "the program did not keep running"
cmp -s "$bin" "$test_build" || fail "the installed program changed"
new=$(comm -13 <(echo "$before") <(outside_staging))
[ -z "$new" ] || fail "written outside the staging folder: $new"
find "$work" -name evil | grep -q . && fail "an evil file was written"
quit_main
verified_as 1.2.0
echo "update install: ok"
