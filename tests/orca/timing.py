#!/usr/bin/python3
"""Timed activities with Orca running: each clock starts once its prompt has been heard.

Runs inside tests/orca/orca-session, with speech-dispatcher logging every message (TV_SPEECHD_LOG_LEVEL=5)
and Orca at a slow rate (TV_ORCA_RATE=30), where a clock that guesses the speaking time starts early.
Usage: timing.py TARVELO_BINARY
The program runs from a folder of its own whose word lists are the games' fixture (tests/fixtures/games/play).

Checks, against speech-dispatcher's own record of when each of Orca's messages began and ended:
- Speed Spell on Hard: "Time's up" comes 6 s after the end of the word's speech (within 0.5 s), and a word
  answered a moment after its speech ended is timed from that end;
- Speed Spell on Easy: "Time's up" 15 s after the end of the word's speech;
- the 30-second word test: the test ends 30 s after the end of "Go!" (within 0.5 s), and the speed is worked
  out from the characters typed right over those 30 seconds.
"""
import json
import os
import re
import subprocess
import time

from orcatest import (check, key, mark, note, press, program_folder, quiet, returning_user, run, speechd,
                      program_showed, type_text, wait_for)
import orcatest

HARD_WORDS = ["elephant", "mountain", "computer"]
TOLERANCE = 0.5


def orca(text, since=0, ended=True, timeout=40.0):
    """Orca's first message holding `text` after the first `since` messages, once it is over."""
    return speechd.wait_for("Orca", text, since, ended, timeout)


def word_in(message, number):
    m = re.search(r"Word %d: (\w+)" % number, message.text)
    if not m:
        raise AssertionError("no word %d in %r" % (number, message.text))
    return m.group(1)


def time_out(number, limit, since):
    """The word's clock, left to run out: from the end of the word's speech to "Time's up"."""
    message = orca("Word %d: " % number, since)
    word = word_in(message, number)
    up = orca("Time's up! The word was %s" % word, since, ended=False, timeout=limit + 20)
    decided = program_showed("Time's up! The word was %s" % word, message.over) - message.over
    note("word %d (%s): waited %.2f s behind Orca's earlier speech, spoken in %.2f s; \"Time's up\" handed to "
         "Orca %.2f s and said by Orca %.2f s after the end of the word's speech (limit %d s)"
         % (number, word, message.begin - message.queued, message.over - message.begin, decided,
            up.queued - message.over, limit))
    check(abs(decided - limit) <= TOLERANCE,
          "on a limit of %d s, \"Time's up\" came %.2f s after the word had been heard" % (limit, decided))


def answer_after(number, wait, since):
    """The word typed and sent `wait` seconds after its speech ended: the time the game reports."""
    message = orca("Word %d: " % number, since)
    word = word_in(message, number)
    time.sleep(max(0.0, message.over + wait - time.time()))
    m = len(speechd.update())
    type_text(word, 40)
    sent = time.time()
    key("Return")
    answer = orca("Correct! ", m, ended=False)
    reported = float(re.search(r"Correct! ([\d.]+) seconds", answer.text).group(1))
    really = sent - message.over
    note("word %d (%s): Return %.2f s after the end of its speech; the game said %.1f s" % (number, word, really,
                                                                                        reported))
    # A loaded machine may take the keys a moment after they were sent, never before.
    check(really - TOLERANCE <= reported <= really + 2 * TOLERANCE,
          "an answer sent %.2f s after the word had been heard is timed as %.1f s" % (really, reported))


def to_menu(program):
    """The program started and taken past the title and the welcome to the main menu, whether Orca
    reads the welcome or not."""
    m = mark()
    orcatest.start(extra_env={"TV_DEBUG_HEARD": "1"}, program=program)
    wait_for("Skip", m, 40)
    quiet(m, 0.3)
    key("Return")
    time.sleep(1.5)
    if not any("Ada's Menu" in line for line in orcatest.said(m)):
        key("Return")
    wait_for("Ada's Menu", m)
    quiet(m)


def speed_spell():
    # Orca echoes the keys; the program's own echo would be read as words to type.
    returning_user(difficulty="hard", keyboard_echo=False, keyboard_echo_voiceover=False)
    # Every achievement already earned: no notice steps in front of the keys.
    resources = os.path.join(os.path.dirname(orcatest.binary), "resources", "data", "achievements.json")
    orcatest.write_json("session_data.json", {"achievements": [a["key"] for a in json.load(open(resources))]})
    to_menu(program_folder("play", "play"))
    press("Down", "Games")
    press("Return", "Word Scramble")
    press("Down", "Hangman")
    press("Down", "Speed Spell")
    press("Return", "Learn to Play", 1.0)
    press("Down", "Difficulty: Hard")
    press("Down", "Start Game")

    # --- Hard: a word left to run out, then one answered -------------------------------------------
    since = len(speechd.update())
    key("Return")
    orca("Speed Spell! Hard difficulty. 6 seconds per word.", since)
    time_out(1, 6, since)
    answer_after(2, 1.5, since)
    # The last word runs out too: keys typed for it on a slow machine could land on the menu after the game.
    orca("Word 3: ", since)
    orca("Game over", since, ended=False, timeout=30)

    # --- Easy: a word left to run out ------------------------------------------------------------------
    m = mark()
    wait_for("Start Game", m, 30)
    quiet(m, 1.0)
    press("Up", "Difficulty: Hard")
    press("Right", "Difficulty: Easy")
    press("Down", "Start Game")
    since = len(speechd.update())
    key("Return")
    orca("Speed Spell! Easy difficulty. 15 seconds per word.", since)
    time_out(1, 15, since)
    # Left for the main menu: the quit question, the game's menu, the Games menu.
    press("Escape", "Quit game?", 1.0)
    press("Return", "Start Game", 1.5)
    press("Escape", "Games", 1.0)
    press("Escape", "Ada's Menu", 1.0)


def word_test():
    press("Down", "Typing")
    press("Return", "Speed Test", 1.0)
    press("Return", "Word Test", 1.0)
    press("Return", "30 seconds", 1.0)
    since = len(speechd.update())
    key("Return")
    orca("Typing speed test. 30 seconds.", since, ended=False)
    go = orca("Go!", since)
    note("\"Go!\" spoken from %.2f to %.2f after it was handed to speech-dispatcher" % (go.begin - go.queued,
                                                                                   go.over - go.queued))
    # Each word as Orca says it (a homophone is spelled after it), typed and sent with Space.
    typed = []
    seen = speechd.update().index(go) + 1
    while time.time() < go.over + 29.0:
        fresh = [m for m in speechd.update()[seen:] if "Orca" in m.client]
        seen = len(speechd.update())
        said = next((m for m in fresh if re.match(r"^[a-z]+\.", m.text)), None)
        if not said:
            time.sleep(0.05)
            continue
        word = said.text.split(".")[0]
        type_text(word + " ", 40)
        if time.time() < go.over + 30:
            typed.append(word)
    up = orca("Time's up! You typed", since, ended=False, timeout=20)
    taken = program_showed("Time's up! You typed", go.over) - go.over
    note("the test ended %.2f s after the end of \"Go!\" (length 30 s), Orca said so %.2f s after it; %s"
         % (taken, up.queued - go.over, up.text))
    check(abs(taken - 30) <= TOLERANCE, "the test ran %.2f s from the moment \"Go!\" had been heard" % taken)
    m = re.search(r"You typed (\d+) words\. Speed: (\d+) words per minute", up.text)
    count, speed = int(m.group(1)), int(m.group(2))
    # The words sent in the last moment may have come after the end.
    check(count <= len(typed), "%d words typed right, %d counted" % (len(typed), count))
    characters = sum(len(w) for w in typed[:count])
    check(speed == int("%.0f" % (characters / 5 / 0.5)),
          "the speed is the %d characters typed right over 30 s: %d words per minute" % (characters, speed))


def main():
    speed_spell()
    word_test()


run(main)
