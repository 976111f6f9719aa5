#!/usr/bin/python3
"""A typing lesson and Keyboard Feedback with Orca running, by keys as a blind learner types.

Runs inside tests/orca/orca-session. Usage: typing_tutor.py TARVELO_BINARY

Checks, with Orca's own speech as the record (its echo of the keys kept apart):
- the typing menu, the lesson list and lesson 1's page: each arrival heard once;
- the lesson begun: the first exercise heard once; each exercise typed right is answered once,
  and the next one follows; nothing breaks in between (no progress percentages);
- Keyboard Feedback: each key described once, and only a plain Escape leaves.
"""
import json
import os

from orcatest import (check, heard_once, in_order, key, mark, press, quiet, returning_user, run, said,
                      start_at_menu, type_text, wait_for, write_json)
import orcatest


def main():
    returning_user()
    # Every achievement already earned, so no notice steps in front of the keys below.
    resources = os.path.join(os.path.dirname(orcatest.binary), "resources", "data", "achievements.json")
    write_json("session_data.json", {"achievements": [a["key"] for a in json.load(open(resources))]})
    start_at_menu()

    # --- The typing menu, the lessons, lesson 1 -----------------------------------------------
    key("Down")
    press("Down", "Typing")
    lines = press("Return", "Speed Test", 1.0)
    heard_once(lines, "the typing menu's arrival")
    press("Down", "Keyboard Feedback")
    press("Down", "Lessons")
    lines = press("Return", "Home Row", 1.0)
    heard_once(lines, "the lesson groups' arrival")
    lines = press("Return", "Lesson 1: Home Row Introduction", 1.0)
    heard_once(lines, "the home row lessons' arrival")
    lines = press("Return", "Lesson 1 - Home Row Introduction", 1.0)
    heard_once(lines, "lesson 1's page")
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
    for name, expect in [("a", "A. home row, left little finger"),
                         ("j", "J. home row, right index finger - HOME POSITION with bump"),
                         ("F5", "F5. The function key row along the top, key 5."),
                         ("shift+Escape", "escape. top left corner")]:
        lines = press(name, expect)
        # (Shift, held first, is a key of its own and described too.)
        check(" ".join(lines).count(expect) == 1, "%s is described once (Orca said %r)" % (name, lines))
    lines = press("Escape", "Keyboard Feedback", 1.0)
    in_order(lines, ["Exiting keyboard feedback.", "Keyboard Feedback"], "leaving Keyboard Feedback")
    heard_once(lines, "leaving Keyboard Feedback")


run(main)
