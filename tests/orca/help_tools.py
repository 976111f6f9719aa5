#!/usr/bin/python3
"""Send Feedback, Check the Keyboard and an update offer with Orca running, by keys.

Runs inside tests/orca/orca-session. Usage: help_tools.py TARVELO_BINARY TEST_BUILD SIGN_TOOL
The test build may reach hosts on this machine over plain HTTP: the feedback host and the
update host are the tests' mock servers (tests/update/), the update signed with a fresh key.

Checks, with Orca's own speech as the record (its echo of the keys kept apart):
- Send Feedback: the panel's arrival, the kind chosen by arrows (its new value said once), the
  message typed (only Orca's echo), the read-back question and the thank-you, each once, the thanks
  first as the panel closes;
- Check the Keyboard: its arrival once, each key listed once, and Escape twice closes it with its
  summary first;
- the update offer: "Checking for a new version." first, then the dialog read once with the
  whole first paragraph (the versions), and "Not now" closes it.
"""
import os
import subprocess
import sys
import tarfile
import time

from orcatest import (WORK, check, echoed, focus_window, heard_once, in_order, key, mark,
                      mock_server, program_folder, press, quiet, returning_user, run, said, start_at_menu,
                      type_text, wait_for)


def publish_update():
    """An update host with version 9.9.9, signed with a key of this run; the test build's settings for it."""
    tool = os.path.realpath(sys.argv[3])
    host = os.path.join(WORK, "host")
    os.makedirs(os.path.join(host, "updates"))
    archive = os.path.join(host, "tarvelo-9.9.9.tar.gz")
    with tarfile.open(archive, "w:gz") as t:
        t.add(os.path.join(os.path.dirname(__file__), "orcatest.py"), arcname="README")
    base = mock_server("update/mock_update_server.py", "--root", host)
    public = subprocess.run([tool, "keygen", os.path.join(WORK, "release.key")], check=True, capture_output=True,
                            text=True).stdout.strip()
    manifest = subprocess.run([tool, "manifest", "--version", "9.9.9", "--url", base + "/tarvelo-9.9.9.tar.gz",
                               "--archive", archive, "--notes", "Faster lookups"], check=True, capture_output=True,
                              text=True).stdout
    with open(os.path.join(WORK, "manifest.json"), "w") as f:
        f.write(manifest)
    envelope = subprocess.run([tool, "sign", os.path.join(WORK, "release.key"), os.path.join(WORK, "manifest.json")],
                              check=True, capture_output=True, text=True).stdout
    with open(os.path.join(host, "updates", "tarvelo-linux.json"), "w") as f:
        f.write(envelope)
    return {"TARVELO_TEST_UPDATE_FEED": base + "/updates/tarvelo-linux.json", "TARVELO_TEST_UPDATE_KEYS": public}


def menu_bar(tries=3):
    """Alt alone, tapped as a person taps it: whether Orca said the menu bar's first menu. (Tapped at
    machine speed, press and release in the same millisecond, Alt misses the menu bar under Orca.)"""
    for _ in range(tries):
        m = mark()
        subprocess.run(["xdotool", "keydown", "alt"], check=True)
        time.sleep(0.08)
        subprocess.run(["xdotool", "keyup", "alt"], check=True)
        quiet(m, 0.6)
        if any("Tarvelo" in l for l in said(m)):
            return True
        key("Escape")
        quiet(mark(), 0.6)
        if any("quit?" in l for l in said(m)):  # Escape reached the main menu: the quit question
            key("Escape")
            quiet(mark(), 0.6)
    return False


def main():
    returning_user()
    env = publish_update()
    env["TARVELO_TEST_FEEDBACK_URL"] = mock_server("update/mock_feedback_server.py") + "/beta/feedback"
    program = program_folder("test-build", program=os.path.realpath(sys.argv[2]))
    start_at_menu(extra_env=env, program=program)

    # --- Send Feedback ----------------------------------------------------------------------------
    lines = press("ctrl+alt+f", "Send Feedback", 1.0)
    heard_once(lines, "Send Feedback's arrival")
    lines = press("Down", "Accessibility problem")
    check(len(lines) == 1, "the kind chosen by an arrow is said once (Orca said %r)" % lines)
    lines = press("Tab", "Your message")
    heard_once(lines, "the message field")
    m = mark()
    type_text("Orca reads it")
    lines = quiet(m, 0.8)
    check(not lines and echoed(m), "the message typed is heard only as Orca's echo (Orca said %r)" % lines)
    lines = press("ctrl+Return", "Send this feedback?", 1.5)
    in_order(lines, ["Send this feedback?", "Send this accessibility problem? Orca reads it", "Send push button"],
             "the read-back")
    heard_once(lines, "the read-back question")
    lines = press("Return", "Thank you. Your feedback has been sent.", 1.0)
    heard_once(lines, "sending")
    # Sent as the panel closes: the thanks come before Orca reads the window behind again.
    thanks = next(i for i, l in enumerate(lines) if l.startswith("Thank you."))
    check(not any("Ada's Menu" in l for l in lines[:thanks]),
          "the thanks come before the window behind (Orca said %r)" % lines)

    # --- Check the Keyboard, from the Help menu -------------------------------------------------------
    # Alt alone takes the menu bar; Left wraps round to Help, whose third item is the check.
    check(menu_bar(), "Alt alone takes the menu bar")
    key("Left")
    for _ in range(4):
        n = mark()
        key("Down")
        quiet(n, 0.5)
        if any("Check the Keyboard" in l for l in said(n)):
            break
    m = mark()
    key("Return")
    wait_for("Check the Keyboard", m)
    lines = quiet(m, 1.5)
    heard_once(lines, "Check the Keyboard's arrival")
    focus_window("Check the Keyboard")
    for name, said_as in [("a", "A"), ("space", "Space"), ("F1", "F1")]:
        lines = press(name, said_as)
        check([l.rstrip(".") for l in lines] == [said_as],
              "the key %s that arrived is said once (Orca said %r)" % (name, lines))
    # The first Escape is listed as a key that arrived; the second closes the check.
    press("Escape", "Escape")
    lines = press("Escape", "Ada's Menu", 1.0)
    heard_once(lines, "closing Check the Keyboard")
    check(lines and ("arrived" in lines[0]), "the check's summary is the first thing heard as it closes (%r)" % lines)

    # --- The update offer --------------------------------------------------------------------------------
    key("Home")
    for _ in range(9):
        key("Down")
    press("Down", "Info")
    press("Return", "About This App", 1.0)
    for _ in range(4):
        key("Down")
    press("Down", "Check for Updates")
    m = mark()
    key("Return")
    wait_for("Tarvelo has an update.", m)
    lines = quiet(m, 1.5)
    in_order(lines, ["Checking for a new version.", "Tarvelo has an update."], "the check and the offer")
    check(any("Version 9.9.9 is available. You have version" in l for l in lines),
          "the offer's first paragraph is read whole (Orca said %r)" % lines)
    heard_once(lines, "the update offer")
    key("Tab")
    lines = press("Escape", "Check for Updates", 1.0)
    heard_once(lines, "closing the offer")


run(main)
