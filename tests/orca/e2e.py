#!/usr/bin/python3
"""Tarvelo with Orca running, driven by keys as a blind user drives it.

Runs inside tests/orca/orca-session (a desktop of its own with Orca, whose
debug log is the record of what Orca said, and a real-time null sound sink).
Usage: e2e.py TARVELO_BINARY

Checks, with Orca's own speech as the record:
- a first start by keys: title, speech output chooser, setup, name, welcome, main menu; the product's
  name said once; the speech chooser's rows read once each; the welcome heard after the name field has
  gone (it once went unheard, one start in four under load);
- every action's text is heard once (Orca's reading and the program's together);
- the status line's text reaches the accessibility tree;
- one step per stepper key (music volume under Orca; speech rate with the system voice);
- Escape on Info goes back one screen, with no quit question;
- the quit question is spoken and answered by keys;
- a help page whose first line repeats its title is heard with the title once;
- Stop Speaking cuts a Read All of a help page at once (measured on the sink: what follows the key is
  only Orca's echo of it, "left control, left alt, dot", each cutting the one before).
"""
import json
import os
import subprocess
import time

from orcatest import (DATA, Sink, check, heard_once, in_order, key, mark, press, quiet, run, settings, start,
                      status_text, wait_for, wait_setting)
import orcatest


def main():
    # --- A first start ------------------------------------------------------------
    m = mark()
    start()
    # Orca has the window once it reads the title's button.
    wait_for("Skip", m, 40)
    lines = quiet(m, 0.3)
    check(sum("Tarvelo" in l for l in lines) == 1, "the product's name is said once at the start (%r)" % lines)
    lines = press("Return", "Speech Output")
    check(any("Now on: Orca" in l for l in lines), "the speech output chooser is heard, on Orca")
    # Each row's description goes on from its name, which Orca has just read.
    check("Orca. Orca." not in " ".join(lines) and sum("Tarvelo speaks through Orca" in l for l in lines) == 1,
          "the Orca row is read once, its name once (Orca said %r)" % lines)
    # The system voice says its own row's description itself, as a sample of how it sounds: Orca only names it.
    lines = press("Down", "System voice")
    check(not any("The built in system voice" in l for l in lines),
          "the system voice's row is described by the system voice alone (Orca said %r)" % lines)
    press("Up", "Tarvelo speaks through Orca")
    m = mark()
    key("Return")  # keep Orca
    wait_for("Speech output set to Orca.", m)
    wait_for("First Time Setup", m)
    check(True, "the confirmation is heard before the next screen")
    m = mark()
    key("n")
    wait_for("What's your name?", m)
    subprocess.run(["xdotool", "type", "--delay", "60", "Ada"], check=True)
    time.sleep(0.3)
    m = mark()
    key("Return")
    # The welcome is heard although the name field it came from has just gone.
    wait_for("Press Return to continue to the menu.", m)
    lines = quiet(m)
    in_order(lines, ["Welcome, Ada! Great to meet you!", "Welcome, Ada! Press Return to continue to the menu."],
             "the welcome")
    heard_once(lines, "the welcome")
    check(not any("Tarvelo" in l for l in lines), "the welcome does not say the product's name again (%r)" % lines)
    lines = press("Return", "1 of 13.")  # the last of the three, so a slow Orca is not cut short
    check(lines[:3] == ["Ada's Menu.", "Learn to Play.", "1 of 13."],
          "the main menu's arrival is heading, row, position (Orca said %r)" % lines)
    heard_once(lines, "the main menu's arrival")
    status = status_text()
    check(status is not None and "Ada's Menu" in status, "the status line's text reaches the accessibility tree (%r)" % status)

    # --- One step per stepper key -------------------------------------------------------
    volume = settings().get("music_volume")
    lines = press("F3", "percent")
    # Volumes are stored as fractions: one step is a tenth.
    step = round(min(1.0, volume + 0.1), 2)
    time.sleep(0.3)
    check(round(settings().get("music_volume"), 2) == step,
          "one F3 raises the music volume one step (%s -> %s)" % (volume, settings().get("music_volume")))
    heard_once(lines, "the music volume answer")
    lines = press("Page_Up", "Speech rate")
    check(len([l for l in lines if "Speech rate" in l]) == 1, "one Page Up is answered once (%r)" % lines)

    # --- Info, and Escape back --------------------------------------------------------
    for _ in range(9):  # Learn to Play -> Info (the eleventh row)
        key("Down")
    press("Down", "Info")
    lines = press("Return", "About This App")
    heard_once(lines, "Info's arrival")
    lines = press("Escape", "Ada's Menu", 1.0)
    check(not any("quit" in l.lower() for l in lines), "one Escape on Info goes back to the main menu, no quit question (%r)" % lines)
    heard_once(lines, "the return to the main menu")

    # --- The quit question by keys ----------------------------------------------------------
    lines = press("Escape", "Are you sure you want to quit?")
    check(True, "the quit question is spoken (%r)" % lines)
    m = mark()
    key("Escape")  # No
    wait_for("Ada's Menu", m, 10)
    check(orcatest.app.poll() is None, "Escape answers the quit question with No, and the program goes on")

    # --- Options and Preferences ----------------------------------------------------------
    m = mark()
    key("Down")  # Info -> Options
    wait_for("Options", m)
    quiet(m)
    lines = press("Return", "Change Name")
    heard_once(lines, "Options' arrival")
    m = mark()
    key("p")  # type-select: Preferences Window...
    wait_for("Preferences Window", m)
    quiet(m)
    # Orca reads the dialog's name, then its first control after a pause that a slow machine stretches
    lines = press("Return", "Speech output", 1.0)
    check(any("Speech output: Orca" in l for l in lines),
          "Preferences' first control is read with its name and value (%r)" % lines)
    heard_once(lines, "Preferences' arrival")
    lines = press("Escape", "Preferences Window", 1.0)
    check(lines and "Preferences Window" in lines[-1],
          "focus back in the main window lands on the selected row (%r)" % lines)
    press("Escape", "Ada's Menu")

    # --- A help page, Read All, Stop Speaking ---------------------------------------------------
    sink = Sink()
    try:
        lines = press("F1", "Help Topics")
        heard_once(lines, "Help Topics' arrival")
        # A page whose first line is its title in capitals: the title is heard once, as the line.
        press("Down", "Global Keys")
        lines = press("Return", " lines.")
        heard_once([l.lower() for l in lines], "the Global Keys page's arrival")
        press("Escape", "Global Keys")
        press("Up", "General Navigation")
        press("Return", " lines.")
        m = mark()
        key("r")
        wait_for("Press Return to continue.", m)
        # Wait until the long text plays, then stop it.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not sink.sounding_since(time.monotonic() - 0.2):
            time.sleep(0.05)
        time.sleep(1.0)
        pressed = time.monotonic()
        key("ctrl+alt+period")
        time.sleep(2.0)
        last = sink.last_sound()
        delay = (last - pressed) if last else None
        # The Read All goes on for half a minute; what is heard after the key is Orca's echo of it
        # (its last word, "dot", about 0.3 s), so a second is the bound.
        check(last is not None and last - pressed <= 1.0,
              "Stop Speaking silences a Read All at once (last sound %s s after the key)" %
              (None if delay is None else round(delay, 3)))
    finally:
        sink.close()

    # --- The speech rate with the system voice, Orca still running ------------------------------
    orcatest.stop()
    with open(os.path.join(DATA, "visual_settings.json")) as f:
        stored = json.load(f)
    stored["speech_mode"] = "mac_voice"
    stored["speech_rate"] = 5
    with open(os.path.join(DATA, "visual_settings.json"), "w") as f:
        json.dump(stored, f)
    # The program speaks with its own voice now: Orca's record holds only its reading of the focus.
    m = mark()
    start()
    wait_for("Skip", m, 40)
    quiet(m, 0.3)
    press("Return", "Press Return to continue to the menu.")
    press("Return", "Learn to Play")
    key("Page_Up")
    check(wait_setting("speech_rate", 6) and not wait_setting("speech_rate", 7, timeout=1.0),
          "one Page Up moves the speech rate one step (5 -> %s)" % settings().get("speech_rate"))
    orcatest.stop()


run(main)
