#!/usr/bin/python3
"""A word game, then Practice Mode and Statistics, with Orca running, by keys as a blind user plays.

Runs inside tests/orca/orca-session. Usage: games.py TARVELO_BINARY
The program runs from a folder of its own whose word lists are the games' fixture
(tests/fixtures/games/play), so the scrambled words are known and can be typed.

Checks, with Orca's own speech as the record (its echo of the keys kept apart):
- Word Scramble started from the Games menu: the start and the first word heard once, in order;
- a wrong answer, a hint and a right answer: each answered once, nothing said in between;
- the last word: the result heard, then the game's menu;
- Practice Mode and Statistics: each arrival heard once, a statistics page read whole; a practice
  run starts without the Practice Mode menu heard again on the way;
- a quit in the middle of Speed Spell: the game's result is said whole, then "Goodbye!", and nothing
  after it (no menu rows, no notice).
"""
import json
import os

from orcatest import (check, in_order, heard_once, key, mark, press, program_folder, quiet, run,
                      returning_user, said, start_at_menu, type_text, wait_for, write_json)
import orcatest

WORDS = ["planet", "garden", "silver"]


def unscramble(spelled):
    letters = sorted(spelled.replace(", ", "").lower())
    return next(w for w in WORDS if sorted(w) == letters)


def answer(text, expect):
    """Types an answer with Return; what Orca said besides echoing the letters."""
    m = mark()
    type_text(text)
    quiet(m, 0.3)
    m = mark()
    key("Return")
    wait_for(expect, m)
    return quiet(m)


def letters_in(lines):
    for line in lines:
        if "The letters are: " in line:
            return line.split("The letters are: ")[1].rstrip(".")
    raise AssertionError("no letters in %r" % lines)


def main():
    returning_user(difficulty="medium", keyboard_echo=False)
    # Every achievement already earned: a notice coming 0.3 s after the game's menu is back can cut
    # Orca's reading of the menu (Orca 43 fails to read a row whose window changed under it).
    resources = os.path.join(os.path.dirname(orcatest.binary), "resources", "data", "achievements.json")
    write_json("session_data.json", {"achievements": [a["key"] for a in json.load(open(resources))],
                                     "custom_words": ["lantern"]})
    program = program_folder("play", "play")
    start_at_menu(program=program)

    # --- Games -> Word Scramble -> Start Game --------------------------------------------
    press("Down", "Games")
    lines = press("Return", "Word Scramble")
    heard_once(lines, "the Games menu's arrival")
    lines = press("Return", "Learn to Play")
    heard_once(lines, "Word Scramble's menu")
    press("Down", "Difficulty")
    press("Down", "Start Game")
    lines = press("Return", "The letters are: ", 1.0)
    # Orca reads the answer field as it takes focus, then the game's first words.
    in_order(lines, ["Your answer", "Word Scramble! Medium difficulty. 3 words. Let's go!", "Word 1 of 3. The letters are: "],
                 "the game's start")
    heard_once(lines, "the game's start")
    first = letters_in(lines)

    # --- A wrong answer, a hint, a right answer ----------------------------------------------
    lines = answer("zzz", "Not quite.")
    check(lines == ["Not quite. Try again. The letters are: " + first + "."] or
          lines == ["Not quite. Try again. The letters are: " + first],
          "a wrong answer is answered once, with the letters again (%r)" % lines)
    word = unscramble(first)
    lines = press("alt+h", "Hint")
    check(len(lines) == 1 and lines[0].startswith("Hint: The word starts with the letter %s." % word[0].upper()),
          "the hint is heard once (%r)" % lines)
    lines = answer(word, "Word 2 of 3")
    in_order(lines, ["Correct! Plus 100 points.", "Word 2 of 3. The letters are: "], "a right answer")
    heard_once(lines, "a right answer and the next word")
    second = letters_in(lines)

    # --- To the end: the result ---------------------------------------------------------------
    lines = answer(unscramble(second), "Word 3 of 3")
    third = letters_in(lines)
    m = mark()
    type_text(unscramble(third))
    quiet(m, 0.3)
    m = mark()
    key("Return")
    # The result is said whole before the game's menu comes back.
    wait_for("Game over!", m)
    wait_for(" of 4.", m, 30)
    lines = quiet(m, 1.5)
    check(lines and lines[0].startswith("Correct! Plus 120 points.") and "Game over!" in lines[0],
          "the last answer is followed by the result (Orca said %r)" % lines)
    heard_once(lines, "the result and the game's menu")
    in_order(lines[1:], ["Word Scramble.", "List with 4 items.", "Start Game.", "3 of 4."],
             "the game's menu after the result")
    # Achievement notices, each read and closed.
    for _ in range(6):
        recent = said(max(0, mark() - 3))
        if not any(l.startswith("Achievement") for l in recent):
            break
        m = mark()
        key("Return")
        quiet(m, 1.0)
    press("Escape", "Games")
    press("Escape", "Ada's Menu", 1.0)

    # --- Practice Mode --------------------------------------------------------------------------
    key("Home")
    for _ in range(4):
        key("Down")
    lines = press("Down", "Practice Mode")
    lines = press("Return", "Practice", 1.0)
    heard_once(lines, "Practice Mode's arrival")
    press("Down", "Custom Word List")
    press("Return", " lines.", 1.0)
    lines = press("Return", "Type: lantern", 1.0)
    # The run takes the introduction's place: the menu below is not heard first.
    check(not any("Practice Mode" in l or " of 6." in l for l in lines),
          "a practice run starts without the menu below (Orca said %r)" % lines)
    heard_once(lines, "a practice run's start")
    press("Escape", "Practice ended.", 1.0)
    press("Escape", "Ada's Menu", 1.0)

    # --- Statistics -------------------------------------------------------------------------------
    key("Down")
    lines = press("Down", "Statistics")
    lines = press("Return", "View All Stats", 1.0)
    heard_once(lines, "Statistics' arrival")
    lines = press("Return", "Your Statistics", 1.5)
    check(any("Games played: 1" in l for l in lines), "the statistics count the game just played (%r)" % lines)
    heard_once(lines, "the statistics page")
    press("Escape", "View All Stats", 1.0)
    press("Escape", "Ada's Menu", 1.0)

    # --- Quit in the middle of Speed Spell --------------------------------------------------------
    key("Home")
    press("Down", "Games")
    press("Return", "Word Scramble", 1.0)
    for _ in range(4):
        lines = press("Down", ".")
        if any("Speed Spell" in l for l in lines):
            break
    press("Return", "Learn to Play", 1.0)
    press("Down", "Difficulty")
    press("Down", "Start Game")
    m = mark()
    key("Return")
    wait_for("Word 1", m, 30)
    quiet(m, 0.3)
    m = mark()
    key("ctrl+q")
    wait_for("Goodbye!", m, 15)
    # The program leaves after the goodbye's logo (at most 8 s); whatever Orca says by then counts.
    orcatest.app.wait(15)
    lines = quiet(m, 1.5)
    goodbye = [i for i, l in enumerate(lines) if "Goodbye!" in l][0]
    check(any("points" in l for l in lines[:goodbye]), "the game's result comes before the goodbye (%r)" % lines)
    check(goodbye == len(lines) - 1, "nothing is said after the goodbye (Orca said %r)" % lines)
    heard_once(lines, "quitting during a game")


run(main)
