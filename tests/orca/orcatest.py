"""What the Orca checks share: Orca's record, keys, the program, the sound sink.

Imported by the scenario scripts next to it, which run inside tests/orca/orca-session
(a desktop of their own with Orca, whose debug log is the record of what Orca said, and a
real-time null sound sink). Orca runs with a new user's settings, so it echoes the keys
pressed; the record keeps those echoes apart from everything else it says.
"""
import array
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

import pyatspi

SESSION = os.environ["TV_SESSION_DIR"]
ORCA_LOG = os.path.join(SESSION, "orca-debug.out")
WORK = tempfile.mkdtemp(prefix="tv-e2e-", dir=SESSION)
DATA = os.path.join(WORK, "data")
SPOKEN = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s*(voice=\S+)?\s*(\{.*)?$")
# Orca's default script writes this line just before it echoes a key.
KEY_ECHO = " - DEFAULT: Presenting keyboard event"
PRUNED = re.compile(r" - EVENT MANAGER: (\d+) events pruned")
failures = []
app = None
binary = None


def note(message):
    print(message, flush=True)


def check(condition, message):
    if condition:
        note("ok: " + message)
    else:
        note("FAIL: " + message)
        failures.append(message)
    return condition


class LogTail:
    """A log another program writes, read as it grows, one whole line at a time."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.rest = b""

    def new_lines(self):
        """The lines completed since the last call; None while the log cannot be read."""
        try:
            with open(self.path, "rb") as log:
                log.seek(self.offset)
                data = log.read()
                self.offset = log.tell()
        except OSError:
            return None
        lines = (self.rest + data).split(b"\n")
        self.rest = lines.pop()
        return [raw.decode("utf-8", "replace") for raw in lines]


class Record(LogTail):
    """Orca's debug log, read as it grows: each spoken text in order, marked as a key's echo or not."""

    def __init__(self, path):
        super().__init__(path)
        self.echo_next = False
        self.items = []  # (is_echo, text, seconds of the day Orca said it)
        self.queued = 0  # events Orca took in, and those it has dealt with
        self.dealt = 0

    def update(self):
        lines = self.new_lines()
        if lines is None:
            return self.items
        for line in lines:
            if KEY_ECHO in line:
                self.echo_next = True
                continue
            # Every event Orca queues (object events and keys alike) is later dequeued, or pruned in a flood.
            if " - EVENT MANAGER: Queueing " in line:
                self.queued += 1
                continue
            if " - EVENT MANAGER: Dequeued " in line:
                self.dealt += 1
                continue
            pruned = PRUNED.search(line)
            if pruned:
                self.dealt += int(pruned.group(1))
                continue
            m = SPOKEN.match(line)
            if m:
                at = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
                self.items.append((self.echo_next, m.group(4).rstrip(), at))
                self.echo_next = False
        return self.items


record = Record(ORCA_LOG)

SPEECHD_LOG = os.path.join(SESSION, "speechd", "logs", "speech-dispatcher.log")
SPEECHD_ENTRY = re.compile(r"^\[\w+ (\w+ +\d+ [\d:]+ \d+) : (\d+)\] speechd: +(.*)$")
SSML_TAG = re.compile(r"<[^>]*>")


class Message:
    """One message a client handed speech-dispatcher, with the moments (seconds on the wall clock, as
    time.time() gives them) it was queued, began and ended, as the server reported them to the client."""

    def __init__(self, client, text, queued):
        self.client, self.text, self.queued = client, text, queued
        self.begin = self.end = self.cancel = None

    @property
    def over(self):
        """When it stopped sounding: its end, or the moment it was cut off."""
        return self.end if self.end is not None else self.cancel

    def __repr__(self):
        return "%s %r queued %.3f begin %s end %s cancel %s" % (self.client, self.text, self.queued, self.begin,
                                                               self.end, self.cancel)


class Speechd(LogTail):
    """speech-dispatcher's own log, read as it grows (the session runs it with TV_SPEECHD_LOG_LEVEL=5): every
    message each client handed it, in order, with its begin and end as the server told that client."""

    def __init__(self, path):
        super().__init__(path)
        self.entry = None  # (time, first line, further lines) being read
        self.clients = {}  # socket -> client name ("unknown:Orca:default", "root:tarvelo:voice")
        self.speaking_fd = None
        self.buffer = None
        self.ids = {}  # (socket, message id) -> Message
        self.messages = []

    def update(self):
        lines = self.new_lines()
        if lines is None:
            return self.messages
        for line in lines:
            m = SPEECHD_ENTRY.match(line)
            if m:
                self._finish()
                moment = time.mktime(time.strptime(m.group(1), "%b %d %H:%M:%S %Y")) + int(m.group(2)) / 1e6
                self.entry = (moment, m.group(3), [])
            elif self.entry:
                self.entry[2].append(line)
        return self.messages

    def _finish(self):
        if not self.entry:
            return
        moment, head, more = self.entry
        self.entry = None
        m = re.match(r"^(\d+):(DATA|REPLY):\|(.*)$", head)
        if m:
            fd, kind, body = int(m.group(1)), m.group(2), m.group(3)
            if kind == "DATA" and body.upper().startswith("SET SELF CLIENT_NAME "):
                self.clients[fd] = body[len("SET SELF CLIENT_NAME "):].strip().strip('"')
            elif kind == "DATA" and body.strip().upper() == "SPEAK":
                self.speaking_fd = fd
            elif kind == "REPLY" and body.startswith("225-") and self.buffer is not None:
                text = SSML_TAG.sub("", self.buffer).replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&")
                message = Message(self.clients.get(fd, str(fd)), " ".join(text.split()), moment)
                self.ids[(fd, body[4:].strip())] = message
                self.messages.append(message)
                self.buffer = None
            elif kind == "REPLY" and body[:4] in ("701-", "702-", "703-"):
                message = self.ids.get((fd, body[4:].strip()))
                if message:
                    setattr(message, {"701-": "begin", "702-": "end", "703-": "cancel"}[body[:4]], moment)
            return
        if head.startswith("New buf is now: |"):
            self.buffer = "\n".join([head[len("New buf is now: |"):]] + more).rstrip("|")

    def of(self, client):
        """The messages of clients whose name holds `client` ("Orca", "tarvelo:voice")."""
        return [m for m in self.update() if client in m.client]

    def wait_for(self, client, text, since=0, ended=True, timeout=30.0):
        """The first message of the client holding `text` after the first `since` messages, once it is over."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for message in self.update()[since:]:
                if client in message.client and text in message.text and (not ended or message.over):
                    return message
            time.sleep(0.05)
        raise AssertionError("speech-dispatcher never %s %r from %s; it had %r" % (
            "finished" if ended else "got", text, client, [m for m in self.update()[since:] if client in m.client]))


speechd = Speechd(SPEECHD_LOG)

SHOWN = re.compile(r"^heard: show '(.*)' \d+ at [\d.]+ wall ([\d.]+)$")


def program_showed(text, after, timeout=30.0):
    """When the program handed Orca a text holding `text`, after the wall-clock moment `after`: seconds on
    the wall clock, from the program's own record (it runs with TV_DEBUG_HEARD=1)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(os.path.join(WORK, "tarvelo.out"), errors="replace") as out:
            for line in out:
                m = SHOWN.match(line.rstrip("\n"))
                if m and text in m.group(1) and float(m.group(2)) > after:
                    return float(m.group(2))
        time.sleep(0.1)
    raise AssertionError("the program never said %r" % text)


def mark():
    return len(record.update())


def said(since=0):
    """What Orca has said after the mark, in order, leaving out its echo of the keys."""
    return [text for echo, text, _ in record.update()[since:] if not echo]


def echoed(since=0):
    """Orca's echo of the keys pressed after the mark."""
    return [text for echo, text, _ in record.update()[since:] if echo]


def seconds_after_key(text, since):
    """How long after Orca took in the last key pressed after the mark (its echo of it) it said a text
    containing `text`: the time the program took to answer the key, whatever Orca still had to do
    before it got to the key."""
    items = record.update()[since:]
    said_at = next(at for echo, line, at in items if not echo and text in line)
    keys = [at for echo, _, at in items if echo and at <= said_at]
    return said_at - keys[-1] if keys else None


def wait_for(text, since, timeout=20.0):
    """Waits until Orca has said a text containing `text` after the mark."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(text in line for line in said(since)):
            return
        time.sleep(0.05)
    raise AssertionError("Orca never said %r; after the mark it said %r" % (text, said(since)))


def quiet(since, seconds=0.45, timeout=30.0):
    """Waits until Orca has said nothing new for a moment and has dealt with every event it took in (the
    answer to a key is complete: on a busy machine Orca can be seconds behind the program)."""
    last = mark()
    calm = time.monotonic()
    deadline = calm + timeout
    while time.monotonic() - calm < seconds:
        time.sleep(0.05)
        now = mark()
        busy = record.dealt < record.queued and time.monotonic() < deadline
        if now != last or busy:
            last, calm = now, time.monotonic()
    return said(since)


def repeats(lines):
    lines = [l for l in lines if l]
    return [(a, b) for i, a in enumerate(lines) for j, b in enumerate(lines) if i < j and (a in b or b in a)]


def heard_once(lines, what):
    """No text of one action is said twice, alone or inside another."""
    return check(not repeats(lines), "%s is heard once (Orca said %r)" % (what, lines))


def in_order(lines, parts, what):
    """What Orca said holds the parts in this order, whether the program's texts came to Orca one by one
    or gathered into one (Orca's own reading of a focused object may come between)."""
    joined = " ".join(lines)
    at, ok = 0, True
    for part in parts:
        found = joined.find(part, at)
        ok = ok and found >= 0
        at = found + len(part) if found >= 0 else at
    return check(ok, "%s is heard as %r (Orca said %r)" % (what, parts, lines))


def key(*names):
    """Presses keys one after the other; a chord ("alt+h") at a person's pace, the modifiers held
    around the key: at machine speed, with Orca taking each key first, Alt can reach the program
    as Alt alone and take the menu bar."""
    for name in names:
        *mods, last = name.split("+")
        if not mods:
            subprocess.run(["xdotool", "key", "--clearmodifiers", last], check=True)
            continue
        subprocess.run(["xdotool", "keydown", *mods], check=True)
        time.sleep(0.1)
        subprocess.run(["xdotool", "key", last], check=True)
        time.sleep(0.1)
        subprocess.run(["xdotool", "keyup", *reversed(mods)], check=True)


def type_text(text, delay=80):
    subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=True)


def press(name, expect, calm=0.45, timeout=20.0):
    """Presses a key, waits until Orca has said `expect` and then nothing more; returns what it said."""
    m = mark()
    key(name)
    wait_for(expect, m, timeout)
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


def write_json(name, value):
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, name), "w") as f:
        json.dump(value, f)


def returning_user(name="Ada", **settings_values):
    """A user who has been here before, with Orca as the speech output."""
    write_json("user_profile.json", {"name": name, "created": "2026-01-01T10:00:00.000000"})
    write_json("visual_settings.json", dict({"speech_mode": "voiceover", "scheme_chosen": True, "music": False},
                                            **settings_values))


def screen_reader_on():
    """The desktop says a screen reader runs, as its screen-reader switch does."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:ScreenReaderEnabled",
                    "variant:boolean:true"], check=True, capture_output=True)


def focus_window(title, timeout=30):
    wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                         capture_output=True, text=True, timeout=timeout).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)


TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def program_folder(name, data_fixture=None, program=None):
    """The program in a folder of its own beside the build's resources, its data files the fixture's
    (tests/fixtures/games/<data_fixture>) where the fixture has them."""
    program = program or binary
    folder = os.path.join(WORK, "app-" + name)
    os.makedirs(folder)
    copy = os.path.join(folder, os.path.basename(program))
    try:
        os.link(program, copy)
    except OSError:
        shutil.copy2(program, copy)
    real = os.path.realpath(os.path.join(os.path.dirname(binary), "resources"))
    if not data_fixture:
        os.symlink(real, os.path.join(folder, "resources"))
        return copy
    resources = os.path.join(folder, "resources")
    os.makedirs(os.path.join(resources, "data"))
    for name in os.listdir(real):
        if name != "data":
            os.symlink(os.path.join(real, name), os.path.join(resources, name))
    ours = os.path.join(TESTS, "fixtures", "games", data_fixture)
    for name in os.listdir(os.path.join(real, "data")):
        source = os.path.join(ours, name)
        if not os.path.exists(source):
            source = os.path.join(real, "data", name)
        os.symlink(source, os.path.join(resources, "data", name))
    return copy


servers = []


def mock_server(script, *args):
    """Starts one of the tests' mock HTTP servers on a free port of this machine; its base address."""
    out = os.path.join(WORK, os.path.basename(script) + ".out")
    proc = subprocess.Popen([sys.executable, os.path.join(TESTS, script), *args], stdout=open(out, "w"),
                            stderr=subprocess.STDOUT)
    servers.append(proc)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        with open(out) as f:
            m = re.search(r"^PORT (\d+)", f.read(), re.M)
        if m:
            return "http://127.0.0.1:" + m.group(1)
        time.sleep(0.05)
    raise AssertionError("the mock server %s did not start" % script)


def start(extra_env=None, program=None):
    global app
    env = dict(os.environ, TARVELO_DATA_DIR=DATA, SDL_AUDIODRIVER="dummy",
               XDG_CONFIG_HOME=os.path.join(WORK, "config"))
    env.pop("TARVELO_SPEECH", None)
    env.pop("TARVELO_SCREEN_READER", None)
    env.pop("QT_QPA_PLATFORM", None)
    env.update(extra_env or {})
    app = subprocess.Popen([program or binary], env=env, stdout=open(os.path.join(WORK, "tarvelo.out"), "a"),
                           stderr=subprocess.STDOUT)
    focus_window("Tarvelo")


def start_at_menu(name="Ada", extra_env=None, program=None):
    """Starts a returning user's program and goes from the title through the welcome to the main menu.
    Each key waits for the screen it belongs to, however slowly the program and Orca start."""
    m = mark()
    start(extra_env, program)
    welcome = "Press Return to continue to the menu."
    deadline = time.monotonic() + 40
    pressed, since = 0, None
    while not any(welcome in l for l in said(m)):
        if time.monotonic() > deadline:
            raise AssertionError("the welcome never came; Orca said %r" % said(m))
        # The title's button has the focus: Return goes on to the welcome. Pressed again only when
        # Orca said nothing at all after it (the press came before the window could take it): under
        # load Orca may take seconds to read the welcome, and a second Return would leave it.
        if any("Skip" in l for l in said(m)) and (since is None or
                                                   (time.monotonic() - pressed > 3.0 and not said(since))):
            quiet(m, 0.3)
            if any(welcome in l for l in said(m)):
                break
            since = mark()
            key("Return")
            pressed = time.monotonic()
        time.sleep(0.05)
    quiet(m)
    return press("Return", "%s's Menu" % name)


def stop():
    """Ends the program as a user does, with Control+Q and the goodbye; kills it if that fails."""
    global app
    if app and app.poll() is None:
        try:
            m = mark()
            key("ctrl+q")
            wait_for("Goodbye", m, 10)
            key("Return")
            app.wait(10)
        except (AssertionError, subprocess.TimeoutExpired, subprocess.CalledProcessError):
            app.kill()
            app.wait()
    app = None


def kill():
    global app
    if app and app.poll() is None:
        app.kill()
        app.wait()
    app = None


def accessible_app():
    for a in pyatspi.Registry.getDesktop(0):
        if a and a.name == "Tarvelo":
            return a
    return None


def status_text():
    """The status line's text as assistive technology reads it."""
    a = accessible_app()
    bar = a and pyatspi.findDescendant(a, lambda x: x and x.getRole() == pyatspi.ROLE_STATUS_BAR)
    if not bar:
        return None
    text = bar.queryText()
    return text.getText(0, text.characterCount)


class Sink:
    """The null sink's monitor, recorded as it plays: when was there sound."""

    def __init__(self):
        self.chunks = []  # (monotonic time at the end of the chunk, loudest sample)
        self.proc = subprocess.Popen(["parec", "-d", "tvnull.monitor", "--format=s16le", "--rate=22050",
                                      "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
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


def run(main, screen_reader=True):
    """Runs a scenario: `main` checks; any wait that runs out fails it with what Orca said."""
    global binary
    binary = os.path.realpath(sys.argv[1])
    os.makedirs(DATA, exist_ok=True)
    began = time.monotonic()
    try:
        if screen_reader:
            screen_reader_on()
        main()
    except Exception as e:  # a wait that ran out, a missing window: the check fails with what was said
        failures.append(str(e))
        note("FAIL: %s" % e)
        traceback.print_exc()
    finally:
        kill()
        for server in servers:
            server.kill()
            server.wait()
        if failures:
            note("--- Orca said (echoed keys in brackets):")
            for echo, text, _ in record.update()[-80:]:
                note("  " + ("[%s]" % text if echo else text))
            if os.environ.get("TV_KEEP_LOG"):
                shutil.copy(ORCA_LOG, os.environ["TV_KEEP_LOG"])
    note("took %.1f s, %d failed" % (time.monotonic() - began, len(failures)))
    sys.exit(1 if failures else 0)
