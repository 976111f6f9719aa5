#!/usr/bin/env bash
# Walks the Games menu by keys alone, as a user does: main menu -> Games ->
# each game's menu, its difficulty row and its How to Play page -> back with
# Escape, then Quick Play from the main menu; checks that every sentence heard
# is the one expected, once.
# Usage (inside an X server, e.g. under xvfb-run): games_menu_keys_check.sh <tarvelo binary>
set -euo pipefail

source "$(dirname "$0")/keys_session.sh"

# A returning user: the start-up goes straight from the title to the main menu.
returning_user Ada

start_at_menu Ada
wait_for 'Learn to Play, 1 of 13'
mark=$(wc -l < "$log")

xdotool key Down
wait_for 'Games, 2 of 13'
xdotool key Return
wait_for 'Word Scramble, 1 of 6'

n=0
for name in "Word Scramble" "Hangman" "Speed Spell" "Category Challenge" "Word Chain"; do
    n=$((n + 1))
    if [ "$n" -gt 1 ]; then
        xdotool key Down
        wait_for "$name, $n of 6"
    fi
    xdotool key Return
    wait_count "\"text\":\"$name\"" 1
    wait_for 'Learn to Play, 1 of 4'
    xdotool key Down
    wait_count 'Difficulty: Medium, 2 of 4' "$n"
    xdotool key Right
    wait_count '"text":"Difficulty: Hard"' "$n"
    xdotool key Left
    wait_count '"text":"Difficulty: Medium"' "$n"
    xdotool key Return
    wait_count 'Current difficulty: Medium. Use left and right arrows to change.' "$n"
    xdotool key Up
    wait_count 'Learn to Play, 1 of 4' $((2 * n))
    xdotool key Return
    wait_for "\"text\":\"How to Play $name. "
    xdotool key Escape
    wait_count "\"text\":\"$name\"" 2
    xdotool key Escape
    wait_count "\"text\":\"Games\"" $((n + 1))
done
xdotool key Escape
wait_count "Ada's Menu" 2

# Quick Play, chosen by its row.
for _ in 1 2 3 4 5; do xdotool key Down; done
wait_for 'Quick Play, 7 of 13'
xdotool key Return
wait_for 'Quick Play! Starting '
wait_for ' difficulty. '
quit

tail -n +$((mark + 1)) "$log" > "$work/walk.log"
python3 - "$work/walk.log" <<'PY' || fail "the sentences heard"
import json, sys
texts = [json.loads(line)["text"] for line in open(sys.argv[1]) if line.strip()]
games = ["Word Scramble", "Hangman", "Speed Spell", "Category Challenge", "Word Chain"]
# Each How to Play page is read whole: its own test pins the words.
page = {name: next((t for t in texts if t.startswith(f"How to Play {name}. ")), "") for name in games}
want = ["Games, 2 of 13", "Games", "Word Scramble, 1 of 6"]
for n, name in enumerate(games, 1):
    if n > 1:
        want += [f"{name}, {n} of 6"]
    want += [name, "Learn to Play, 1 of 4", "Difficulty: Medium, 2 of 4", "Difficulty: Hard",
             "Difficulty: Medium", "Current difficulty: Medium. Use left and right arrows to change.",
             "Learn to Play, 1 of 4", page[name], name, "Learn to Play, 1 of 4",
             "Games", f"{name}, {n} of 6"]
want += ["Ada's Menu", "Games, 2 of 13"]
want += [f"{row}, {n} of 13" for n, row in [(3, "Typing"), (4, "Dictionary"), (5, "Journal"),
                                           (6, "Practice Mode"), (7, "Quick Play")]]
quick = [t for t in texts if t.startswith("Quick Play! Starting ")]
assert len(quick) == 1, quick
chosen = quick[0][len("Quick Play! Starting "):-1]
assert chosen in games, chosen
want += [quick[0]]
# The game drawn opens with its own intro; what it says when the program quits under it is its own business.
intro = texts[len(want)] if len(texts) > len(want) else ""
assert intro.startswith(f"{chosen}! Medium difficulty. "), intro
assert texts[-1] == "Goodbye!", texts[-1]
texts = texts[:len(want)]
if texts != want:
    for i, (got, exp) in enumerate(zip(texts + [""] * len(want), want + [""] * len(texts))):
        mark = "  " if got == exp else "!!"
        print(f"{mark} {i:3} got {got!r:70} want {exp!r}")
    sys.exit(1)
PY
echo "games menu by keys: ok"
