#!/usr/bin/python3
"""Timed activities and focus moves with the system voice, on a desktop without a screen reader.

Runs inside tests/orca/orca-session with TV_NO_ORCA=1 (no Orca) and speech-dispatcher logging every
message (TV_SPEECHD_LOG_LEVEL=5), whose record of the program's own voice is what was heard.
Usage: system_voice.py TARVELO_BINARY
The program runs from a folder of its own whose word lists are the games' fixture (tests/fixtures/games/play).

Checks, against speech-dispatcher's record of when each message of the program's voice began and ended:
- Speed Spell on Hard: "Time's up" comes 6 s after the end of the word's speech (within 0.5 s);
- the 30-second word test: the test ends 30 s after the end of "Go!" (within 0.5 s);
- every move of the focus is heard: Tab among a journal entry and its buttons, Check the Keyboard as it opens.
"""
import json
import os
import re
import subprocess
import time

from orcatest import (check, focus_window, key, note, program_folder, run, speechd, start, type_text,
                      write_json)
import orcatest

TOLERANCE = 0.5
VOICE = "tarvelo:voice"


def said(text, since=0, ended=False, timeout=40.0):
    """The voice's first message holding `text` after the first `since` messages."""
    return speechd.wait_for(VOICE, text, since, ended, timeout)


def press(name, expect, timeout=20.0):
    """Presses a key and waits until the voice has said `expect`."""
    since = len(speechd.update())
    key(name)
    return said(expect, since, timeout=timeout)


def start_at_menu(program):
    """A returning user's program, from the title through the welcome to the main menu, by what it says."""
    since = len(speechd.update())
    start(program=program)
    said("Tarvelo", since)
    welcome = "Press Return to continue to the menu."
    try:
        said(welcome, since, timeout=4)
    except AssertionError:
        key("Return")  # past the title
        said(welcome, since)
    press("Return", "Ada's Menu")


def speed_spell():
    press("Down", "Games")
    press("Return", "Word Scramble")
    press("Down", "Hangman")
    press("Down", "Speed Spell")
    press("Return", "Learn to Play")
    press("Down", "Difficulty: Hard")
    since = len(speechd.update())
    press("Down", "Start Game")
    key("Return")
    said("Speed Spell! Hard difficulty. 6 seconds per word.", since)
    message = said("Word 1: ", since, ended=True)
    word = re.search(r"Word 1: (\w+)", message.text).group(1)
    up = said("Time's up! The word was " + word, since)
    taken = up.queued - message.over
    note("word 1 (%s): spoken from %.2f to %.2f; \"Time's up\" %.2f s after the end of its speech (limit 6 s)"
         % (word, message.begin - message.queued, message.over - message.queued, taken))
    check(abs(taken - 6) <= TOLERANCE, "on Hard, \"Time's up\" came %.2f s after the word had been heard" % taken)


def word_test():
    orcatest.kill()
    start_at_menu(program_folder("words", "play"))
    press("Down", "Games")
    press("Down", "Typing")
    press("Return", "Speed Test")
    press("Return", "Word Test")
    press("Return", "30 seconds")
    since = len(speechd.update())
    key("Return")
    go = said("Go!", since, ended=True)
    note("\"Go!\" spoken from %.2f to %.2f after it was handed to speech-dispatcher" % (go.begin - go.queued,
                                                                                   go.over - go.queued))
    up = said("Time's up! You typed", since, timeout=45)
    taken = up.queued - go.over
    note("the test ended %.2f s after the end of \"Go!\" (length 30 s)" % taken)
    check(abs(taken - 30) <= TOLERANCE, "the test ran %.2f s from the moment \"Go!\" had been heard" % taken)


def focus_moves():
    orcatest.kill()
    write_json("journal_entries.json", [{"id": 1, "title": "Morning walk", "content": "Birds sang.",
                                         "created": "Monday", "timestamp": "2026-01-05T08:00:00"}])
    start_at_menu(program_folder("journal"))
    for _ in range(3):
        key("Down")
    press("Down", "Journal")
    press("Return", "New Entry")
    press("Down", "Recent Entries")
    press("Return", "Morning walk")
    press("Return", "Tab to Edit Entry, Delete Entry or Back.")
    for name, place in [("Tab", "Edit Entry, button"), ("Tab", "Delete Entry, button"), ("Tab", "Back, button"),
                        ("Tab", "Journal entry, text"), ("shift+Tab", "Back, button")]:
        message = press(name, place, timeout=5)
        check(message.text == place, "%s in the entry viewer is heard as %r (%r)" % (name, place, message.text))
    press("Escape", "Recent Entries")

    # Check the Keyboard, from the Help menu: Alt, Left round to Help, its third item.
    subprocess.run(["xdotool", "keydown", "alt"], check=True)
    time.sleep(0.08)
    subprocess.run(["xdotool", "keyup", "alt"], check=True)
    time.sleep(0.3)
    for name in ["Left", "Down", "Down", "Down"]:
        key(name)
        time.sleep(0.3)
    since = len(speechd.update())
    key("Return")
    message = said("Check the Keyboard. Press each key below.", since)
    check("Try: A, Shift A, Space" in message.text, "opening Check the Keyboard is heard (%r)" % message.text)
    focus_window("Check the Keyboard")
    press("a", "A")
    key("Escape")
    press("Escape", "These never arrived")


def main():
    orcatest.returning_user(difficulty="hard", speech_mode="mac_voice", keyboard_echo=False)
    resources = os.path.join(os.path.dirname(orcatest.binary), "resources", "data", "achievements.json")
    write_json("session_data.json", {"achievements": [a["key"] for a in json.load(open(resources))]})
    start_at_menu(program_folder("play", "play"))
    speed_spell()
    word_test()
    focus_moves()


run(main, screen_reader=False)
