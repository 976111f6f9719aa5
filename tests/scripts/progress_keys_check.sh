#!/usr/bin/env bash
# The progress screens by keys alone, as a blind user meets them, under a real
# X server with speech recorded and a German locale (numbers keep their point,
# dates read in German): a returning player's data folder is seeded, then
# Statistics (all figures, and the export to a file), Achievements and High
# Scores are opened and read; every figure heard must equal the stores' and the
# export file's. Then a practice of the missed words: the words typed right
# leave the missed list in session_data.json, the one typed wrong stays.
# Usage (inside an X server, e.g. under xvfb-run): progress_keys_check.sh <tarvelo binary>
set -euo pipefail

source "$(dirname "$0")/keys_session.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
# A window manager, as on a desktop: the save panel gives the main window back when it closes.
wm=
trap 'if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi; cleanup' EXIT
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!

mkdir -p "$TARVELO_DATA_DIR" "$work/export" "$work/locale"
cp "$here"/fixtures/progress/*.json "$TARVELO_DATA_DIR/"

# German, built for this check alone: the machine need not have the locale.
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >/dev/null 2>&1 || fail "localedef could not build de_DE"
# (The shell itself warns that it cannot switch: the locale is for the program.)
{ export LOCPATH=$work/locale LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8; } 2>/dev/null
# A program started here writes a decimal comma where the C library's locale decides.
[ "$(/usr/bin/printf '%.1f' 84.9)" = "84,9" ] || fail "the German locale is not in force"

start_at_menu Ada

# --- Statistics: every figure, then the export --------------------------------------
open_row 7 Statistics
wait_for '"text":"View All Stats, 1 of 4"'
xdotool key Return
wait_for '"text":"Your Statistics. Games played: '
xdotool key Escape
wait_count '"text":"View All Stats, 1 of 4"' 2
xdotool key Down Down
wait_for '"text":"Export to File, 3 of 4"'
xdotool key Return
wait_for 'Export Statistics. Type a file name'
panel=$(timeout 10 xdotool search --sync --onlyvisible --name '^Export Statistics$' | head -1) || fail "no save panel"
xdotool windowactivate --sync "$panel" 2>/dev/null || xdotool windowfocus --sync "$panel"
xdotool key ctrl+a
xdotool type --delay 20 "$work/export/Tarvelo Stats.txt"
xdotool key Return
wait_for 'Stats exported to Tarvelo Stats in export.'
xdotool key Escape
wait_count "Ada's Menu" 2

# --- Achievements: the count, the unlocked and all -----------------------------------
open_row 8 Achievements
wait_for '"text":"View Unlocked, 1 of 4"'
xdotool key Return
wait_for '"text":"Unlocked Achievements. '
xdotool key Escape
wait_count '"text":"View Unlocked, 1 of 4"' 2
xdotool key Down Down
wait_for '"text":"View All, 3 of 4"'
xdotool key Return
wait_for '"text":"Achievements. First Word: '
xdotool key Escape
wait_count '"text":"View All, 3 of 4"' 2
xdotool key Escape
wait_count "Ada's Menu" 3

# --- High Scores: every game's row, and two tables -----------------------------------
open_row 9 'High Scores'
wait_for ', 1 of 6"'
for n in 2 3 4 5; do
    xdotool key Down
    wait_for ", $n of 6\""
done
xdotool key Return
wait_for '"text":"High Scores - Word Chain. '
xdotool key Escape
wait_count ', 5 of 6"' 2
xdotool key Up
wait_count ', 4 of 6"' 2
xdotool key Return
wait_for '"text":"High Scores - Category Challenge. '
xdotool key Escape
wait_count ', 4 of 6"' 3
xdotool key Escape
wait_count "Ada's Menu" 4

# --- Practice of the missed words: two typed right, one wrong ---------------------------
open_row 5 'Practice Mode'
wait_for '"text":"Practice Missed Words (3), 1 of 6"'
xdotool key Return
wait_for '"text":"Practice Mode. Practice Mode: Missed Words. 3 words to practice.'
xdotool key Return
wrong=
for n in 1 2 3; do
    wait_for "\"text\":\"Word $n of 3. Type: "
    word=$(sed -n "s/.*\"text\":\"Word $n of 3. Type: \([^\"]*\)\".*/\1/p" "$log" | tail -1)
    if [ "$n" = 2 ]; then
        wrong=$word
        xdotool type --delay 30 "${word}x"
    else
        xdotool type --delay 30 "$word"
    fi
    xdotool key Return
    if [ "$n" = 2 ]; then wait_for "The word was $word, spelled "; else wait_count '"text":"Correct!"' $(((n + 1) / 2)); fi
done
wait_for '"text":"Practice Results. Practice Complete! Words correct: 2 out of 3. Accuracy: 67 percent.'
xdotool key Escape
wait_for '"text":"Press Return to continue."'
xdotool key Return
wait_for '"text":"Practice Missed Words (1), 1 of 6"'
quit

python3 - "$log" "$TARVELO_DATA_DIR" "$here/../resources/data/achievements.json" \
    "$work/export/Tarvelo Stats.txt" "$wrong" <<'PY' || fail "the figures heard"
import json, re, sys
log, data, defs_path, export_path, wrong = sys.argv[1:]
texts = [json.loads(line)["text"] for line in open(log) if line.strip()]
def heard(prefix):
    found = [t for t in texts if t.startswith(prefix)]
    assert found, f"never heard {prefix!r}"
    return found[-1]
def load(name):
    return json.load(open(f"{data}/{name}"))
scores, session, settings = load("scores.json"), load("session_data.json"), load("visual_settings.json")
stats = scores["stats"]
defs = json.load(open(defs_path))
export = open(export_path, encoding="utf-8").read()
def exported(label):
    m = re.search(rf"^{re.escape(label)}: (.*)$", export, re.M)
    assert m, f"the export has no {label!r} line"
    return m.group(1)

# Statistics, line by line, against the stores.
page = heard("Your Statistics. ")
lessons = sum(1 for p in settings["typing_progress"].values() if p.get("completed") is True)
accuracy = stats["total_correct"] / (stats["total_correct"] + stats["total_wrong"]) * 100
unlocked = len(session["achievements"])
want = [
    f"Games played: {stats['games_played']}",
    f"Correct answers: {stats['total_correct']}",
    f"Wrong answers: {stats['total_wrong']}",
    f"Accuracy: {accuracy:.1f} percent",
    f"Best streak: {max(stats['best_streak'], session['best_streak'])} in a row",
    f"Typing lessons completed: {lessons} of 50",
    f"Best typing speed: {session['best_wpm']:.0f} words per minute",
    f"Best word chain: {session['best_chain']} words",
    f"Dictionary lookups: {session['dictionary_lookups']}",
    f"Achievements unlocked: {unlocked} of {len(defs)}",
    "Current session time: ",
]
at = 0
for line in want:
    i = page.find(line, at)
    assert i >= 0, f"{line!r} not in order in: {page}"
    at = i + len(line)
assert "," not in page.split("Current session time")[0].replace(", ", ""), f"a decimal comma: {page}"

# The export file holds the same figures.
# The screen's streak is the better of the two stores', the export's the session's: equal here.
assert exported("Best Streak") == f"{max(stats['best_streak'], session['best_streak'])} in a row"
assert exported("Best WPM") == f"{session['best_wpm']:.0f} words per minute"
assert exported("Typing Lessons Completed") == f"{lessons}/50"
assert exported("Best Word Chain") == f"{session['best_chain']} words"
assert exported("Dictionary Lookups") == str(session["dictionary_lookups"])
assert exported("Unlocked") == f"{unlocked}/{len(defs)}"
assert exported("Total Words Typed") == str(session["total_words"])
# The export counts the session's words, the screen the games' answers: the same here.
assert exported("Accuracy") == f"{session['total_correct'] / session['total_words'] * 100:.1f}%" == f"{accuracy:.1f}%"
for figure in (f"{lessons} of 50", f"{session['best_wpm']:.0f} words per minute",
               f"{session['best_chain']} words", f"Dictionary lookups: {session['dictionary_lookups']}",
               f"{unlocked} of {len(defs)}"):
    assert figure in page, figure

# Achievements: the count in the title, the unlocked ones in the built-in order, all of them.
assert f"Achievements ({unlocked}/{len(defs)})" in texts, [t for t in texts if t.startswith("Achievements")]
names = [f"{d['name']}: {d['desc']} - UNLOCKED" for d in defs if d["key"] in session["achievements"]]
assert heard("Unlocked Achievements. ") == "Unlocked Achievements. " + ". ".join(names) + \
    ". Press Return to continue.", heard("Unlocked Achievements. ")
every = heard("Achievements. First Word: ")
for d in defs:
    state = "UNLOCKED" if d["key"] in session["achievements"] else "Locked"
    assert f"{d['name']}: {d['desc']} - {state}" in every, d

# High scores: each game's best, and the tables with German long dates.
tables = scores["high_scores"]
games = [("word_scramble", "Word Scramble"), ("hangman", "Hangman"), ("speed_spell", "Speed Spell"),
         ("category_guess", "Category Challenge"), ("word_chain", "Word Chain")]
for n, (key, name) in enumerate(games, 1):
    best = f"best {tables[key][0]['score']} points" if tables[key] else "no scores yet"
    assert f"{name}: {best}, {n} of 6" in texts, (name, best)
assert heard("High Scores - Word Chain. ") == (
    "High Scores - Word Chain. 1. 1240 points, 14. Februar 2026, streak at the end 9. "
    "2. 610 points, 10. Februar 2026, streak at the end 4. Press Return to continue.")
assert heard("High Scores - Category Challenge. ") == (
    "High Scores - Category Challenge. 1. 900 points, 31. Januar 2025, streak at the end 12. "
    "2. 450 points. 3. 300 points, last week, streak at the end 2. Press Return to continue.")

# The practice: only the word typed wrong is still missed; nothing else was recorded.
assert wrong in ("rhythm", "necessary", "island"), wrong
assert session["words_missed"] == [wrong], (session["words_missed"], wrong)
assert session["total_words"] == 271 and session["word_history"][0] == "island", session
PY
echo "progress screens by keys: ok"
