#!/usr/bin/env python3
"""Games saved and left are not games played, by keys alone, as a user plays them.

Usage (inside an X server, e.g. under xvfb-run -a): games_saved_results_check.py <tarvelo binary>

On the fixture words of tests/fixtures/games/play, with speech recorded: Word Scramble after a
right answer, Hangman after a word won, a missed letter and a bought hint, and Word Chain after
two wrong words are each saved and left; Speed Spell and Category Challenge are played to their
end. Three games saved and two finished: no "All-Rounder", and Statistics says two games played.
Then Word Chain is resumed, answered right and given up: it is played now (three games), but
its misses from before the save keep it from being a "Perfect Game", as the Hangman game saved
after a miss never was one.
"""

import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from games_play_keys_check import (  # noqa: E402
    CHAIN_OPENERS, Failure, Session, back_in_menu, clean_up, fixture_app, leave_to_games, report, settings,
    to_games, to_start_game, unscramble, window_manager)

NOT_EARNED = ["Perfect Game", "All-Rounder"]


def save_and_leave(s, name):
    s.key("Escape")
    s.wait("Save and leave, 1 of 3")
    s.key("Return")
    # "Game saved." or, for Word Chain, "Chain saved, 1 word."
    s.match(rf"(?:Game saved|Chain saved, \d+ words?)\. Choose {name} from the Games menu to carry on\.")
    back_in_menu(s, name)
    leave_to_games(s, name)


def scramble_saved(s):
    to_start_game(s, "Word Scramble", 0)
    s.key("Return")
    letters = s.match(r"Word 1 of 3\. The letters are: ((?:[A-Z], )+[A-Z])").group(1)
    s.type(unscramble(letters))
    s.wait("Correct! Plus 100 points.")
    s.match(r"Word 2 of 3\. The letters are: .*")
    save_and_leave(s, "Word Scramble")


def hangman_saved(s):
    """A word won, then a missed letter and a bought hint on the next: saved, never finished."""
    to_start_game(s, "Hangman", 1)
    s.key("Return")
    s.wait("New word! 3 letters: blank blank blank. You have 6 lives.")
    for letter in "ca":
        s.key(letter)
        s.wait(f"Yes! {letter.upper()} is in the word.")
    s.key("t")
    s.wait("Ready for the next word? Press Enter to continue or Escape to quit.")
    s.key("Return")
    s.wait("New word! 3 letters: blank blank blank. You have 6 lives.")
    s.key("z")
    s.wait("No Z. 5 lives remaining.")
    s.key("alt+h")
    s.wait("Hint: A pet that purrs and says meow.")
    save_and_leave(s, "Hangman")


def speed_spell_finished(s):
    to_start_game(s, "Speed Spell", 1)
    s.key("Return")
    # Every word of the three missed at once, so no clock has to run out.
    for n in range(1, 4):
        word = s.match(rf"Word {n}: ([a-z]+)", timeout=30).group(1)
        s.type("zzz")
        s.wait(f"Not quite! You typed zzz, spelled Z,, Z,, Z. The word was {word}, spelled", part=True)
    s.match(r"Game over! .*")
    back_in_menu(s, "Speed Spell")
    leave_to_games(s, "Speed Spell")


def category_finished(s):
    """A wrong word and a right one, then ended from the leave menu: finished, not perfect."""
    to_start_game(s, "Category Challenge", 1)
    s.key("Return")
    s.wait("Round 1 of 10. Category: Animals. Name a word that fits.")
    s.type("zzqx")
    s.wait("zzqx doesn't fit Animals. Try again!")
    s.type("cat")
    s.wait("Round 2 of 10. Category: Animals. Name a word that fits.")
    s.key("Escape")
    s.wait("Save and leave, 1 of 3")
    s.key("Down")
    s.wait("End the game now, 2 of 3")
    s.key("Return")
    s.match(r"Game over! .*")
    back_in_menu(s, "Category Challenge")
    leave_to_games(s, "Category Challenge")


def chain_saved(s):
    """A right word, then two wrong ones: saved."""
    to_start_game(s, "Word Chain", 1)
    s.key("Return")
    letter = s.match(r"Word Chain! Medium difficulty\. Online dictionary\. Starting letter: ([A-Z])\. Go!").group(1)
    opener = CHAIN_OPENERS[letter.lower()]
    s.type(opener)
    s.wait(f"{opener}! Chain length: 1. Plus {10 * len(opener) + 5} points. Next letter: E.")
    for _ in range(2):
        s.type("zebra")
        s.wait("Word must start with E.")
    save_and_leave(s, "Word Chain")
    return opener


def chain_resumed_and_given_up(s, opener):
    to_start_game(s, "Word Chain", 4)
    s.key("Return")
    s.match(r"Resume your (?:game|chain): .*, 1 of 3")
    s.key("Return")
    s.wait("Welcome back", part=True)
    follow = next(w for w in ["eagle", "envelope", "engine"] if w != opener)
    s.type(follow)
    s.wait(f"{follow}! Chain length: 2.", part=True)
    s.key("alt+g")
    s.wait("Give up?", part=True)
    s.wait_focus("Give up?")
    s.key("Return")
    s.wait(f"Game over! Chain of 2 words. Your chain: {opener}, {follow}.", part=True)
    back_in_menu(s, "Word Chain")
    leave_to_games(s, "Word Chain")


def games_played(s, want):
    """From the Games list to Statistics and back: the number of games played it says."""
    s.key("Escape")
    s.wait("Games, 2 of 13", part=True)
    for n in range(3, 9):
        s.key("Down")
        s.wait(f", {n} of 13", part=True)
    s.key("Return")
    s.wait("View All Stats, 1 of 4")
    s.key("Return")
    played = int(s.match(r"Your Statistics\. Games played: (\d+)(?:\D.*)?").group(1))
    if played != want:
        raise Failure(f"Statistics says {played} games played, want {want}")
    s.key("Escape")
    s.wait("View All Stats, 1 of 4")
    s.key("Escape")
    s.wait("Statistics, 8 of 13", part=True)
    for n in range(7, 1, -1):
        s.key("Up")
        s.wait(f", {n} of 13", part=True)
    s.key("Return")
    s.wait("Word Scramble, 1 of 6")


def never_earned(s, data):
    heard = [t for t in s.texts() if any(name in t for name in NOT_EARNED)]
    if heard:
        raise Failure("heard an achievement no game earned: " + " | ".join(heard))
    with open(os.path.join(data, "session_data.json"), encoding="utf-8") as f:
        unlocked = json.load(f).get("achievements", [])
    for key in ("perfect_game", "all_games"):
        if key in unlocked:
            raise Failure(f"{key} unlocked: {unlocked}")


def main():
    real = os.path.realpath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tarvelo-saved-")
    session = None
    wm = None
    try:
        wm = window_manager(work)
        data = os.path.join(work, "data")
        settings(data)
        session = Session(work, fixture_app(work, real, "play"), data)
        session.start()
        to_games(session)
        scramble_saved(session)
        hangman_saved(session)
        speed_spell_finished(session)
        category_finished(session)
        opener = chain_saved(session)
        # Three saved, two finished.
        games_played(session, 2)
        never_earned(session, data)

        chain_resumed_and_given_up(session, opener)
        games_played(session, 3)
        time.sleep(0.5)  # a notice would come 0.3 s after a menu is back
        never_earned(session, data)
        session.quit()
    except Failure as e:
        report(e, session, work)
        return 1
    finally:
        clean_up(session, wm, work)
    print("saved games are not played games: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
