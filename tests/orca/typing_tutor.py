#!/usr/bin/python3
"""A typing lesson and Keyboard Feedback with Orca running, by keys as a blind learner types.

Runs inside tests/orca/orca-session. Usage: typing_tutor.py TARVELO_BINARY

Checks, with Orca's own speech as the record (its echo of the keys kept apart):
- the typing menu, the lesson list and lesson 1's page: each arrival heard once;
- the lesson begun: the first exercise heard once; each exercise typed right is answered once,
  and the next one follows; nothing breaks in between (no progress percentages);
- Keyboard Feedback: each key's place said once, after Orca's own echo of its name (the name is not
  said again), and only a plain Escape leaves;
- lesson 1 typed whole as the tenth lesson, which earns two achievements at once: back at the lessons, the
  list is heard whole, then one notice at a time, each once, named in its first line.
"""
import json
import os
import time

from orcatest import (DATA, check, echoed, heard_once, in_order, key, mark, note, press, quiet, returning_user,
                      run, said, start_at_menu, type_text, wait_for, write_json)
import orcatest


def main():
    returning_user()
    # Every achievement already earned but those lesson 1 earns: with nine lessons done before, the first
    # and the tenth lesson's achievements at once (a lesson sets no speed record: those come from the word test).
    resources = os.path.join(os.path.dirname(orcatest.binary), "resources", "data", "achievements.json")
    definitions = json.load(open(resources))
    lesson_ones = ["lesson_1", "lesson_10"]
    write_json("session_data.json", {"achievements": [a["key"] for a in definitions if a["key"] not in lesson_ones],
                                     "lessons_completed": 9})
    start_at_menu()

    # --- The typing menu -----------------------------------------------------------------------------
    key("Down")
    press("Down", "Typing")
    lines = press("Return", "Speed Test", 1.0)
    heard_once(lines, "the typing menu's arrival")

    # --- Lesson 1 whole, the tenth lesson done: two achievements at once -------------------------------
    # First, before any screen goes back to a menu: that is when achievements already due are shown.
    press("Down", "Keyboard Feedback")
    press("Down", "Lessons")
    press("Return", "Home Row", 1.0)
    press("Return", "Lesson 1: Home Row Introduction", 1.0)
    press("Return", "Lesson 1: Home Row Introduction", 1.0)
    press("End", "Back to Menu")
    press("Up", "Begin Lesson")
    press("Return", "Type: F, F, F", 1.5)
    exercises = ["fff", "jjj", "fjfj", "jfjf", "ffjj", "fjjf"]
    for i, exercise in enumerate(exercises):
        following = "Type: " + ", ".join(exercises[i + 1].upper()) if i + 1 < len(exercises) else "Lesson complete!"
        m = mark()
        type_text(exercise, 120)
        wait_for(following, m)
    lines = quiet(m, 1.5)
    with open(os.path.join(DATA, "session_data.json")) as f:
        earned = [k for k in json.load(f).get("achievements", []) if k in lesson_ones]
    names = [a["name"] for a in definitions if a["key"] in earned]
    note("lesson 1 earned %r" % names)
    check(len(names) >= 2, "lesson 1 as the tenth lesson earns several achievements (%r)" % names)

    # Back at the lessons: the list, then one notice at a time, each closed with Return.
    heard = [lines] if any("Achievement Unlocked" in l for l in lines) else []
    m = mark()
    key("Escape")
    while len(heard) <= len(names):
        try:
            # The notice waits until Orca has said the lessons' row whole, which takes espeak-ng
            # a dozen seconds with its best speed in brackets.
            wait_for("Achievement Unlocked", m, 30)
        except AssertionError:
            break
        heard.append(quiet(m, 1.5))
        m = mark()
        key("Return")
    quiet(m, 1.5)
    check(len(heard) == len(names), "one notice for each achievement (%d notices for %r)" % (len(heard), names))
    for lines in heard:
        notice = lines[max(i for i, l in enumerate(lines) if "Achievement Unlocked" in l):]
        check(sum("Achievement" in l for l in notice) == 1, "a notice says \"Achievement\" once (%r)" % notice)
        check(len(notice) >= 2 and notice[1].rstrip(".") in names,
              "a notice names its achievement in its first line (%r)" % notice)
    if heard:
        check(any(" of " in l for l in heard[0][:-2]), "the lessons are heard whole before the first notice (%r)" %
              heard[0])
    said_names = [n for lines in heard for l in lines for n in names if l.rstrip(".") == n]
    check(sorted(said_names) == sorted(names), "each achievement is heard once (%r)" % said_names)

    # --- The lessons and lesson 1 again, two exercises, Keyboard Feedback ---------------------------
    press("Escape", "Typing Lessons.")
    press("Escape", "Typing.")
    lines = press("Return", "Home Row", 1.0)
    heard_once(lines, "the lesson groups' arrival")
    lines = press("Return", "Lesson 1: Home Row Introduction", 1.0)
    heard_once(lines, "the home row lessons' arrival")
    lines = press("Return", "Lesson 1: Home Row Introduction", 1.0)
    heard_once(lines, "lesson 1's page")
    check(not any("Lesson 1 - Home Row Introduction" in l for l in lines),
          "the page's title, which its first row says again, is heard once, as the row (%r)" % lines)
    press("End", "Back to Menu")
    press("Up", "Begin Lesson")
    lines = press("Return", "Type: F, F, F", 1.5)
    heard_once(lines, "the first exercise")

    # --- Two exercises typed right ------------------------------------------------------------------
    for exercise, following in [("fff", "Type: J, J, J"), ("jjj", "Type: F, J, F, J")]:
        m = mark()
        type_text(exercise, 250)
        wait_for("Good!", m)
        wait_for(following, m)
        lines = quiet(m, 1.0)
        # Each key right is praised; the exercise's end and the next exercise come once each.
        in_order(lines, ["Good!", following], "exercise %s typed right" % exercise)
        check(" ".join(lines).count("Good!") == 1 and " ".join(lines).count(following) == 1,
              "exercise %s: its end and the next are heard once (%r)" % (exercise, lines))
        check(not any("percent" in l for l in lines), "no progress percentage breaks in (%r)" % lines)
    lines = press("Escape", "Lesson", 1.5)
    heard_once(lines, "leaving the lesson")
    press("Escape", "Typing Lessons.")
    press("Escape", "Typing.")

    # --- Keyboard Feedback ---------------------------------------------------------------------------
    press("Up", "Keyboard Feedback")
    lines = press("Return", "Keyboard feedback mode.", 1.0)
    heard_once(lines, "Keyboard Feedback's arrival")
    # Orca names each key as it goes down (a new user's key echo): the program goes on from there.
    for name, expect, echo in [("a", "Home row, left little finger", "a"),
                               ("j", "Home row, right index finger - HOME POSITION with bump", "j"),
                               ("F5", "The function key row along the top, key 5.", "F5"),
                               ("shift+Escape", "Top left corner", "escape")]:
        m = mark()
        key(name)
        wait_for(expect, m)
        lines = quiet(m)
        # (Shift, held first, is a key of its own and described too.)
        check(" ".join(lines).count(expect) == 1, "%s is described once (Orca said %r)" % (name, lines))
        check(any(e.lower().startswith(echo.lower()) for e in echoed(m)),
              "%s is named by Orca's echo (it echoed %r)" % (name, echoed(m)))
    lines = press("Escape", "Keyboard Feedback", 1.0)
    in_order(lines, ["Exiting keyboard feedback.", "Keyboard Feedback"], "leaving Keyboard Feedback")
    heard_once(lines, "leaving Keyboard Feedback")

run(main)
