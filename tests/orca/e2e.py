#!/usr/bin/python3
"""Tarvelo with Orca running, driven by keys as a blind user drives it.

Runs inside tests/orca/orca-session (a desktop of its own with Orca, whose
debug log is the record of what Orca said, and a real-time null sound sink).
Usage: e2e.py TARVELO_BINARY

Checks, with Orca's own speech as the record:
- a first start by keys: title, speech output chooser, setup, name, welcome, main menu;
- every action's text is heard once (Orca's reading and the program's together);
- the status line's text reaches the accessibility tree;
- one step per stepper key (music volume under Orca; speech rate with the system voice);
- Escape on Info goes back one screen, with no quit question;
- the quit question is spoken and answered by keys;
- Stop Speaking silences a Read All of a help page within half a second (measured on the sink).
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi

BIN = os.path.realpath(sys.argv[1])
SESSION = os.environ["TV_SESSION_DIR"]
ORCA_LOG = os.path.join(SESSION, "orca-debug.out")
WORK = tempfile.mkdtemp(prefix="tv-e2e-", dir=SESSION)
DATA = os.path.join(WORK, "data")
SPOKEN = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s*(voice=\S+)?\s*(\{.*)?$")
failures = []
app = None


def note(message):
    print(message, flush=True)


def check(condition, message):
    if condition:
        note("ok: " + message)
    else:
        note("FAIL: " + message)
        failures.append(message)


def said():
    """What Orca has said so far, in order."""
    out = []
    with open(ORCA_LOG, errors="replace") as log:
        for line in log:
            m = SPOKEN.match(line)
            if m:
                out.append(m.group(4).rstrip())
    return out


def mark():
    return len(said())


def wait_for(text, since, timeout=20.0):
    """Waits until Orca has said a line containing `text` after `since`; returns its index."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        lines = said()
        for i in range(since, len(lines)):
            if text in lines[i]:
                return i
        time.sleep(0.05)
    raise AssertionError("Orca never said %r; after the mark it said %r" % (text, said()[since:]))


def quiet(since, seconds=0.6):
    """Waits until Orca has said nothing new for a moment (the answer to a key is complete)."""
    last = len(said())
    calm = time.monotonic()
    while time.monotonic() - calm < seconds:
        time.sleep(0.05)
        now = len(said())
        if now != last:
            last, calm = now, time.monotonic()
    return said()[since:]


def heard_once(lines, what):
    """No text of one action is said twice, alone or inside another."""
    lines = [l for l in lines if l]
    repeats = [(a, b) for i, a in enumerate(lines) for j, b in enumerate(lines) if i < j and (a in b or b in a)]
    check(not repeats, "%s is heard once (Orca said %r)" % (what, lines))


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def press(name, expect, calm=0.6):
    """Presses a key, waits until Orca has said `expect` and then nothing more; returns what it said."""
    m = mark()
    key(name)
    wait_for(expect, m)
    return quiet(m, calm)


def settings():
    with open(os.path.join(DATA, "visual_settings.json")) as f:
        return json.load(f)


def wait_setting(name, value, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if settings().get(name) == value:
                return True
        except (OSError, ValueError):
            pass
        time.sleep(0.05)
    return False


def start(extra_env=None):
    global app
    env = dict(os.environ, TARVELO_DATA_DIR=DATA, SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=os.path.join(WORK, "config"))
    env.pop("TARVELO_SPEECH", None)
    env.pop("TARVELO_SCREEN_READER", None)
    env.pop("QT_QPA_PLATFORM", None)
    env.update(extra_env or {})
    app = subprocess.Popen([BIN], env=env, stdout=open(os.path.join(WORK, "tarvelo.out"), "a"), stderr=subprocess.STDOUT)
    wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tarvelo$"], capture_output=True,
                         text=True, timeout=30).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)


def stop():
    global app
    if app and app.poll() is None:
        app.kill()
        app.wait()
    app = None


def status_text():
    """The status line's text as assistive technology reads it."""
    desktop = pyatspi.Registry.getDesktop(0)
    for a in desktop:
        if a and a.name == "Tarvelo":
            bar = pyatspi.findDescendant(a, lambda x: x and x.getRole() == pyatspi.ROLE_STATUS_BAR)
            if bar:
                text = bar.queryText()
                return text.getText(0, text.characterCount)
    return None


class Sink:
    """The null sink's monitor, recorded as it plays: when was there sound."""

    def __init__(self):
        self.chunks = []  # (monotonic time at the end of the chunk, loudest sample)
        self.proc = subprocess.Popen(["parec", "-d", "tvnull.monitor", "--format=s16le", "--rate=22050", "--channels=1",
                                      "--latency-msec=20"], stdout=subprocess.PIPE)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        import array
        while True:
            data = self.proc.stdout.read(441 * 2)  # 20 ms
            if not data:
                return
            samples = array.array("h", data)
            self.chunks.append((time.monotonic(), max(abs(s) for s in samples) if samples else 0))

    def sounding_since(self, moment, level=300):
        return any(t > moment and peak > level for t, peak in self.chunks)

    def last_sound(self, level=300):
        loud = [t for t, peak in self.chunks if peak > level]
        return loud[-1] if loud else None

    def close(self):
        self.proc.kill()
        self.proc.wait()


def main():
    os.makedirs(DATA)
    # The desktop says a screen reader runs, as its screen-reader switch does.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:ScreenReaderEnabled",
                    "variant:boolean:true"], check=True, capture_output=True)
    began = time.monotonic()

    # --- A first start ------------------------------------------------------------
    m = mark()
    start()
    wait_for("Tarvelo", m)
    lines = press("Return", "Speech Output")
    check(any("Now on: Orca" in l for l in lines), "the speech output chooser is heard, on Orca")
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
    wait_for("Press Return to continue to the menu.", m)
    lines = press("Return", "Ada's Menu")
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
    check(app.poll() is None, "Escape answers the quit question with No, and the program goes on")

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
    lines = press("Return", "Preferences", 1.0)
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
        check(last is not None and last - pressed <= 0.5,
              "Stop Speaking silences a Read All within half a second (%s s after the key)" %
              (None if delay is None else round(delay, 3)))
    finally:
        sink.close()

    # --- The speech rate with the system voice, Orca still running ------------------------------
    stop()
    with open(os.path.join(DATA, "visual_settings.json")) as f:
        stored = json.load(f)
    stored["speech_mode"] = "mac_voice"
    stored["speech_rate"] = 5
    with open(os.path.join(DATA, "visual_settings.json"), "w") as f:
        json.dump(stored, f)
    start()
    time.sleep(0.5)
    key("Return")  # the title
    time.sleep(1.5)
    key("Return")  # the welcome
    time.sleep(1.0)
    key("Page_Up")
    check(wait_setting("speech_rate", 6) and not wait_setting("speech_rate", 7, timeout=1.0),
          "one Page Up moves the speech rate one step (5 -> %s)" % settings().get("speech_rate"))
    stop()
    note("took %.1f s" % (time.monotonic() - began))


try:
    main()
except Exception as e:  # a wait that ran out, a missing window: the check fails with what was said
    failures.append(str(e))
    note("FAIL: %s" % e)
finally:
    stop()
    if failures:
        note("--- Orca said:")
        for line in said()[-60:]:
            note("  " + line)
        shutil.copy(ORCA_LOG, os.path.join(os.environ.get("TV_KEEP_LOG", WORK), "orca-debug.out")) if os.environ.get("TV_KEEP_LOG") else None
print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
sys.exit(1 if failures else 0)
