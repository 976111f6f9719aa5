#!/usr/bin/env python3
"""Plays the five word games from the main menu by keys alone, as a user does.

Usage (inside an X server, e.g. under xvfb-run -a): games_play_keys_check.py <tarvelo binary>

The program runs as installed, from a folder of its own whose resources hold the
fixture word lists (tests/fixtures/games/play): the games ask known words, so each
answer can be typed. Speech is recorded (TARVELO_SPEECH=record). For each game a
right answer, a wrong answer, a hint, a streak bonus and the final score must be
heard, and everything said from Start Game to the final score must be exactly the
expected sentences, each once. Word Scramble is left with "Save and leave", the
program quits and starts again, and the game resumes at the same word and score.
Last, with data no game can be played with (tests/fixtures/games/unplayable), each
game says one sentence and the menus stay usable. Nothing reaches the network:
the dictionary and update hosts are a closed port on this machine.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOSED = "http://127.0.0.1:9"


class Failure(Exception):
    pass


def fixture_app(work, real_binary, fixture):
    """A copy of the program in a folder of its own, its data files the fixture's where it has them."""
    folder = os.path.join(work, "app-" + fixture)
    os.makedirs(folder)
    binary = os.path.join(folder, "tarvelo")
    try:
        os.link(real_binary, binary)
    except OSError:
        shutil.copy2(real_binary, binary)
    real = os.path.join(os.path.dirname(real_binary), "resources")
    resources = os.path.join(folder, "resources")
    os.makedirs(os.path.join(resources, "data"))
    for name in os.listdir(real):
        if name != "data":
            os.symlink(os.path.realpath(os.path.join(real, name)), os.path.join(resources, name))
    ours = os.path.join(TESTS, "fixtures", "games", fixture)
    real_data = os.path.realpath(os.path.join(real, "data"))
    for name in os.listdir(real_data):
        source = os.path.join(ours, name) if os.path.exists(os.path.join(ours, name)) else os.path.join(real_data, name)
        os.symlink(source, os.path.join(resources, "data", name))
    return binary


class Session:
    """One run of the program, its speech recorded to a log that the checks read."""

    def __init__(self, work, binary, data):
        self.work, self.binary, self.data = work, binary, data
        self.log = os.path.join(work, "speech.log")
        self.process = None
        self.cursor = 0  # waits look at what was said since the last key

    def env(self):
        runtime = os.path.join(self.work, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ)
        env.update({
            "TARVELO_DATA_DIR": self.data, "TARVELO_SPEECH": "record", "TARVELO_SPEECH_LOG": self.log,
            "TARVELO_SCREEN_READER": "0", "SDL_AUDIODRIVER": "dummy", "QT_QPA_PLATFORM": "xcb",
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"), "XDG_RUNTIME_DIR": runtime,
            "TARVELO_FREEDICT_BASE": CLOSED, "TARVELO_WIKTIONARY_BASE": CLOSED,
            "TARVELO_TEST_UPDATE_FEED": CLOSED + "/updates/tarvelo-linux.json",
        })
        return env

    def start(self):
        open(self.log, "w").close()
        out = open(os.path.join(self.work, "out.txt"), "a")
        self.process = subprocess.Popen([self.binary], env=self.env(), stdout=out, stderr=subprocess.STDOUT)
        window = subprocess.run(["timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^Tarvelo$"], capture_output=True, text=True).stdout.split()
        if not window:
            raise Failure("no window")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], capture_output=True)
        self.wait('"text":"Tarvelo"', raw=True)
        self.key("Return")
        self.wait("Press Return to continue to the menu.", part=True)
        self.key("Return")
        self.wait("Learn to Play, 1 of 13")

    def quit(self):
        self.key("ctrl+q")
        self.wait("Goodbye!")
        self.key("Return")
        try:
            code = self.process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("still running after the goodbye")
        if code != 0:
            raise Failure(f"exit code {code}")
        self.process = None

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def texts(self):
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line)["text"] for line in f if line.strip()
                    and json.loads(line)["channel"] == "system_voice"]

    def wait(self, text, raw=False, part=False, timeout=20):
        """Waits until the text is heard after the last key (raw: anywhere in the log)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if raw:
                with open(self.log, encoding="utf-8") as f:
                    if text in f.read():
                        return
            elif any((text in t if part else t == text) for t in self.texts()[self.cursor:]):
                return
            time.sleep(0.03)
        raise Failure(f"never heard: {text}\n--- heard since the last key:\n" + "\n".join(self.texts()[self.cursor:]))

    def match(self, pattern, timeout=20):
        """Waits for a text after the last key that matches the pattern in full; its match."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while time.monotonic() < deadline:
            for t in self.texts()[self.cursor:]:
                if m := regex.fullmatch(t):
                    return m
            time.sleep(0.03)
        raise Failure(f"never heard anything like: {pattern}\n--- heard since the last key:\n" +
                      "\n".join(self.texts()[self.cursor:]))

    def wait_focus(self, title, timeout=10):
        """Waits until the window with the title has the keyboard focus: a question is said as
        its window opens, and a key sent before that reaches the window it blocks, which drops it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            got = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True, text=True)
            if got.returncode == 0 and got.stdout.strip() == title:
                return
            time.sleep(0.03)
        raise Failure(f"the window {title!r} never took the keyboard focus")

    def key(self, key):
        """Presses a key; a chord ("alt+h") at a person's pace, the modifier held around the key.
        (Under a screen reader that takes every key, as Orca does, a chord at machine speed can
        reach the menu bar as Alt alone.)"""
        self.cursor = len(self.texts())
        *mods, last = key.split("+")
        if not mods:
            subprocess.run(["xdotool", "key", last], check=True)
            return
        subprocess.run(["xdotool", "keydown", *mods], check=True)
        time.sleep(0.08)
        subprocess.run(["xdotool", "key", last], check=True)
        time.sleep(0.08)
        subprocess.run(["xdotool", "keyup", *reversed(mods)], check=True)

    def type(self, text):
        """Types the text and presses Return."""
        self.cursor = len(self.texts())
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)

    def mark(self):
        return len(self.texts())

    def since(self, mark):
        return self.texts()[mark:]


def expect(got, want, what):
    """The texts heard begin with the wanted ones, in order and nothing between: a string exactly, a
    compiled pattern in full. What follows (achievement notices, the next menu) is not this check's."""
    got = got[:len(want)]
    ok = len(got) == len(want) and all(
        (w.fullmatch(g) is not None) if isinstance(w, re.Pattern) else g == w for g, w in zip(got, want))
    if ok:
        return
    lines = [f"{what}: the sentences heard"]
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else ""
        w = want[i] if i < len(want) else ""
        shown = w.pattern if isinstance(w, re.Pattern) else w
        same = (w.fullmatch(g) is not None) if isinstance(w, re.Pattern) else g == w
        lines.append(f"{'  ' if same else '!!'} {i:3} got {g!r:80.80} want {shown!r}")
    raise Failure("\n".join(lines))


def p(pattern):
    return re.compile(pattern)


def spelled(word):
    """A word as the spell key spells it, as a miss says it after the word."""
    return ",, ".join(word.upper())


# A row of a game's own menu, as it is announced when the menu comes back.
MENU_ROW = re.compile(r"(Learn to Play|Difficulty: Medium|Start Game|Go Back), \d of 4")
GAMES = ["Word Scramble", "Hangman", "Speed Spell", "Category Challenge", "Word Chain"]
SCRAMBLE_WORDS = ["planet", "garden", "silver"]


def settings(data):
    """A returning user, keyboard echo off so that only the game's own sentences are heard."""
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "visual_settings.json"), "w") as f:
        json.dump({"speech_mode": "mac_voice", "scheme_chosen": True, "difficulty": "medium",
                   "keyboard_echo": False}, f)
    with open(os.path.join(data, "user_profile.json"), "w") as f:
        json.dump({"name": "Ada"}, f)


def to_games(s):
    s.key("Down")
    s.wait("Games, 2 of 13")
    s.key("Return")
    s.wait("Word Scramble, 1 of 6")


def to_start_game(s, name, rows_down):
    """From the Games list, rows_down rows to the game, into its menu, down to Start Game."""
    for _ in range(rows_down):
        s.key("Down")
    s.wait(f"{name}, {GAMES.index(name) + 1} of 6")
    s.key("Return")
    s.wait("Learn to Play, 1 of 4")
    s.key("Down")
    s.wait("Difficulty: Medium, 2 of 4")
    s.key("Down")
    s.wait("Start Game, 3 of 4")


def unscramble(spelled):
    letters = sorted(spelled.replace(", ", "").lower())
    return next(w for w in SCRAMBLE_WORDS if sorted(w) == letters)


def back_in_menu(s, name):
    """After a game: its menu is back; achievement notices shown on the way are read and closed."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        heard = s.texts()[s.cursor:]
        if heard and heard[-1].startswith("Achievement Unlocked!"):
            s.key("Return")
            continue
        if name in heard and any(MENU_ROW.fullmatch(t) for t in heard[heard.index(name):]):
            # A notice comes once the menu has been said, when there is one.
            settled = time.monotonic() + 3
            while time.monotonic() < settled and not s.texts()[-1].startswith("Achievement Unlocked!"):
                time.sleep(0.05)
            if not s.texts()[-1].startswith("Achievement Unlocked!"):
                return
            continue
        time.sleep(0.03)
    raise Failure(f"never back in the {name} menu")


def leave_to_games(s, name):
    s.key("Escape")
    s.wait(f"{name}, {GAMES.index(name) + 1} of 6")


def scramble_until_saved(s):
    to_start_game(s, "Word Scramble", 0)
    mark = s.mark()
    s.key("Return")
    first = s.match(r"Word 1 of 3\. The letters are: ((?:[A-Z], )+[A-Z])").group(1)
    word = unscramble(first)
    s.type("zzz")
    s.wait("Not quite. Try again. The letters are: " + first)
    s.key("alt+h")
    s.wait(f"Hint: The word starts with the letter {word[0].upper()}. 2 hints remaining.")
    s.type(word)
    second = s.match(r"Word 2 of 3\. The letters are: ((?:[A-Z], )+[A-Z])").group(1)
    s.key("Escape")
    s.wait("Save and leave, 1 of 3")
    s.key("Return")
    s.wait("Game saved. Choose Word Scramble from the Games menu to carry on.")
    back_in_menu(s, "Word Scramble")
    expect(s.since(mark), [
        "Word Scramble! Medium difficulty. 3 words. Let's go!",
        "Word 1 of 3. The letters are: " + first,
        "Not quite. Try again. The letters are: " + first,
        f"Hint: The word starts with the letter {word[0].upper()}. 2 hints remaining.",
        "Correct! Plus 100 points.",
        "Word 2 of 3. The letters are: " + second,
        "Leave Word Scramble?",
        "Save and leave, 1 of 3",
        "Game saved. Choose Word Scramble from the Games menu to carry on.",
        "Word Scramble",
        p(MENU_ROW.pattern),
    ], "Word Scramble, up to Save and leave")
    return second


def scramble_resumed(s, letters):
    to_start_game(s, "Word Scramble", 0)
    mark = s.mark()
    s.key("Return")
    s.wait("Resume your game: word 2 of 3, score 75, 1 of 3")
    s.key("Return")
    s.wait("Welcome back to Word Scramble. Medium difficulty. Word 2 of 3. The letters are: " + letters)
    s.key("alt+s")
    s.wait("Score: 75. Streak: 1.")
    s.type(unscramble(letters))
    third = s.match(r"Word 3 of 3\. The letters are: ((?:[A-Z], )+[A-Z])").group(1)
    s.type(unscramble(third))
    s.wait("Game over! New high score: 305 points!")
    back_in_menu(s, "Word Scramble")
    expect(s.since(mark), [
        "Word Scramble: you have a saved game.",
        "Resume your game: word 2 of 3, score 75, 1 of 3",
        "Welcome back to Word Scramble. Medium difficulty. Word 2 of 3. The letters are: " + letters,
        "Score: 75. Streak: 1.",
        "Correct! Plus 110 points. 2 in a row!",
        "Word 3 of 3. The letters are: " + third,
        "Correct! Plus 120 points. 3 in a row!",
        "Game over! New high score: 305 points!",
        "Word Scramble",
        p(MENU_ROW.pattern),
    ], "Word Scramble, resumed to its final score")
    leave_to_games(s, "Word Scramble")


def hangman(s):
    to_start_game(s, "Hangman", 1)
    mark = s.mark()
    s.key("Return")
    s.wait("New word! 3 letters: blank blank blank. You have 6 lives.")

    def press(letter, heard):
        s.key(letter)
        s.wait(heard)

    press("c", "Yes! C is in the word.")
    press("z", "No Z. 5 lives remaining.")
    press("alt+h", "Hint: A pet that purrs and says meow.")
    press("a", "Yes! A is in the word.")
    press("t", "Ready for the next word? Press Enter to continue or Escape to quit.")
    press("Return", "New word! 3 letters: blank blank blank. You have 6 lives.")
    press("c", "Yes! C is in the word.")
    press("a", "Yes! A is in the word.")
    press("t", "Ready for the next word? Press Enter to continue or Escape to quit.")
    press("Return", "New word! 3 letters: blank blank blank. You have 6 lives.")
    left = ["5 lives", "4 lives", "3 lives", "2 lives", "1 life", "0 lives"]
    for letter, lives in zip("zqxjkv", left):
        press(letter, f"No {letter.upper()}. {lives} remaining.")
    s.wait("Game over! 2 words completed. New high score: 555 points!")
    back_in_menu(s, "Hangman")
    new_word = "New word! 3 letters: blank blank blank. You have 6 lives."
    ready = "Ready for the next word? Press Enter to continue or Escape to quit."
    expect(s.since(mark), [
        "Hangman! Medium difficulty. 6 lives per word. Let's go!",
        new_word,
        "Yes! C is in the word.",
        "No Z. 5 lives remaining.",
        "Hint: A pet that purrs and says meow.",
        "Yes! A is in the word.",
        "Yes! T is in the word.",
        "You got it! The word was cat. Plus 275 points with 5 lives bonus!",
        ready,
        new_word,
        "Yes! C is in the word.",
        "Yes! A is in the word.",
        "Yes! T is in the word.",
        "You got it! The word was cat. Plus 330 points with 6 lives bonus! 2 words in a row!",
        ready,
        new_word,
        *[f"No {letter.upper()}. {lives} remaining." for letter, lives in zip("zqxjkv", left)],
        "Out of lives! The word was cat, spelled C,, A,, T. You completed 2 words.",
        "Game over! 2 words completed. New high score: 555 points!",
        "Hangman",
        p(MENU_ROW.pattern),
    ], "Hangman")
    leave_to_games(s, "Hangman")


def speed_spell(s):
    to_start_game(s, "Speed Spell", 1)
    mark = s.mark()
    s.key("Return")
    words = [s.match(r"Word 1: ([a-z]+)", timeout=30).group(1)]
    s.type(words[0])
    words.append(s.match(r"Word 2: ([a-z]+)").group(1))
    s.key("alt+h")
    s.wait("There are no hints in Speed Spell.")
    s.type(words[1])
    words.append(s.match(r"Word 3: ([a-z]+)").group(1))
    s.type("zzz")
    final = int(s.match(r"Game over! New high score: (\d+) points!").group(1))
    back_in_menu(s, "Speed Spell")
    heard = s.since(mark)
    right = r"(?:Lightning fast! |Quick! |)Correct! \d+\.\d seconds\. Plus (\d+) points\."
    expect(heard, [
        "Speed Spell! Medium difficulty. 10 seconds per word. Get ready!",
        "3", "2", "1", "Go!",
        f"Word 1: {words[0]}",
        p(right),
        f"Word 2: {words[1]}",
        "There are no hints in Speed Spell.",
        p(right[:-2] + r"\. Streak: 2!"),
        f"Word 3: {words[2]}",
        f"Not quite! You typed zzz, spelled Z,, Z,, Z. The word was {words[2]}, spelled {spelled(words[2])}.",
        p(r"Game over! New high score: \d+ points!"),
        "Speed Spell",
        p(MENU_ROW.pattern),
    ], "Speed Spell")
    # The points: 50, 10 a letter and 20 a second left, the second answer 10% more for the streak.
    first = int(re.search(r"Plus (\d+) points", heard[6]).group(1))
    second = int(re.search(r"Plus (\d+) points", heard[9]).group(1))
    base = [50 + 10 * len(w) for w in words]
    if not (base[0] <= first <= base[0] + 200 and int(base[1] * 1.1) <= second <= int((base[1] + 200) * 1.1)):
        raise Failure(f"Speed Spell points {first} and {second} for {words}")
    if final != first + second:
        raise Failure(f"Speed Spell final score {final}, want {first + second}")
    leave_to_games(s, "Speed Spell")


def category(s):
    to_start_game(s, "Category Challenge", 1)
    mark = s.mark()
    s.key("Return")
    s.wait("Round 1 of 10. Category: Animals. Name a word that fits.")
    s.type("zzqx")
    s.wait("zzqx doesn't fit Animals. Try again!")
    s.key("alt+h")
    s.match(r"Hint 1: One answer starts with [A-Z]\.")
    s.type("cat")
    s.wait("Round 2 of 10. Category: Animals. Name a word that fits.")
    s.type("dog")
    s.wait("Round 3 of 10. Category: Animals. Name a word that fits.")
    for n in range(4, 11):
        s.key("Tab")
        s.wait(f"Round {n} of 10. Category: Animals. Name a word that fits.")
    s.key("Tab")
    s.wait("Game over! New high score: 248 points!")
    back_in_menu(s, "Category Challenge")
    skipped = p(r"Skipped\. One answer was [a-z]+\.")
    rounds = [item for n in range(4, 11)
              for item in (skipped, f"Round {n} of 10. Category: Animals. Name a word that fits.")]
    expect(s.since(mark), [
        "Category Challenge! Medium difficulty. 10 rounds. Let's go!",
        "Round 1 of 10. Category: Animals. Name a word that fits.",
        "zzqx doesn't fit Animals. Try again!",
        p(r"Hint 1: One answer starts with [A-Z]\."),
        "Correct! cat fits Animals. Plus 130 points.",
        "Round 2 of 10. Category: Animals. Name a word that fits.",
        "Correct! dog fits Animals. Plus 143 points. 2 in a row!",
        "Round 3 of 10. Category: Animals. Name a word that fits.",
        *rounds,
        skipped,
        "Game over! New high score: 248 points!",
        "Category Challenge",
        p(MENU_ROW.pattern),
    ], "Category Challenge")
    leave_to_games(s, "Category Challenge")


# A word of the bundled spelling list for each start letter; each ends in "e",
# and three words beginning with "e" carry the chain on.
CHAIN_OPENERS = {
    "a": "apple", "b": "bridge", "c": "castle", "d": "dance", "e": "engine", "f": "flame", "g": "grape",
    "h": "horse", "i": "ice", "l": "lemonade", "m": "mouse", "n": "nurse", "o": "orange", "p": "puzzle",
    "r": "rose", "s": "stone", "t": "table", "w": "whale",
}


def word_chain(s):
    to_start_game(s, "Word Chain", 1)
    mark = s.mark()
    s.key("Return")
    letter = s.match(r"Word Chain! Medium difficulty\. Online dictionary\. Starting letter: ([A-Z])\. Go!").group(1)
    opener = CHAIN_OPENERS[letter.lower()]
    follow = [w for w in ["eagle", "envelope", "engine"] if w != opener][:2]
    s.type(opener)
    points = [10 * len(opener) + 5]
    s.wait(f"{opener}! Chain length: 1. Plus {points[0]} points. Next letter: {opener[-1].upper()}.")
    s.type("zebra")
    s.wait("Word must start with E.")
    s.key("alt+h")
    s.wait("There are no hints in Word Chain.")
    points.append(10 * len(follow[0]) + 10)
    s.type(follow[0])
    s.wait(f"{follow[0]}! Chain length: 2. Plus {points[1]} points. Next letter: E.")
    points.append(int((10 * len(follow[1]) + 15) * 1.1))
    s.type(follow[1])
    s.wait(f"{follow[1]}! Chain length: 3. Plus {points[2]} points. Next letter: E.")
    s.key("alt+g")
    s.wait("Give up?", part=True)
    s.wait_focus("Give up?")
    s.key("Return")
    end = (f"Game over! Chain of 3 words. Your chain: {opener}, {follow[0]}, {follow[1]}. "
           f"New high score: {sum(points)} points!")
    s.wait(end)
    back_in_menu(s, "Word Chain")
    heard = s.since(mark)
    question = next((t for t in heard if "Give up?" in t), "")
    expect(heard, [
        f"Word Chain! Medium difficulty. Online dictionary. Starting letter: {letter}. Go!",
        f"{opener}! Chain length: 1. Plus {points[0]} points. Next letter: E.",
        "Word must start with E.",
        "There are no hints in Word Chain.",
        f"{follow[0]}! Chain length: 2. Plus {points[1]} points. Next letter: E.",
        f"{follow[1]}! Chain length: 3. Plus {points[2]} points. Next letter: E.",
        question,
        end,
        "Word Chain",
        p(MENU_ROW.pattern),
    ], "Word Chain")
    leave_to_games(s, "Word Chain")


def unplayable(s):
    for n, name in enumerate(GAMES):
        to_start_game(s, name, 1 if n else 0)
        mark = s.mark()
        s.key("Return")
        s.wait(f"{name} cannot be played: its built-in word list is empty or damaged.")
        back_in_menu(s, name)
        expect(s.since(mark), [
            f"{name} cannot be played: its built-in word list is empty or damaged.",
            name,
            p(MENU_ROW.pattern),
        ], f"{name} without words")
        leave_to_games(s, name)


def window_manager(work):
    """Openbox on the X server: without a window manager the question sheets never get real
    activation, and the keys after one lose their shortcuts."""
    home = os.path.join(work, "wm")
    os.makedirs(home)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=home),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        probe = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
        if "claims not to support" not in probe.stderr:
            return wm
        time.sleep(0.05)
    wm.kill()
    raise Failure("the window manager did not start")


def report(failure, session, work):
    """Says what failed, with the last sentences heard and the program's last output."""
    print("FAIL:", failure)
    if session:
        print("--- the last sentences heard:")
        print("\n".join(session.texts()[-30:]))
        with open(os.path.join(work, "out.txt"), errors="replace") as f:
            print("--- the program's output:")
            print("".join(f.readlines()[-30:]))


def clean_up(session, wm, work):
    if session:
        session.kill()
    if wm:
        wm.kill()
        wm.wait()
    shutil.rmtree(work, ignore_errors=True)


def main():
    real = os.path.realpath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tarvelo-play-")
    session = None
    wm = None
    try:
        wm = window_manager(work)
        data = os.path.join(work, "data")
        settings(data)
        session = Session(work, fixture_app(work, real, "play"), data)
        session.start()
        to_games(session)
        letters = scramble_until_saved(session)
        session.quit()

        # Started again: the saved game is offered by name and goes on where it was left.
        session.start()
        to_games(session)
        scramble_resumed(session, letters)
        hangman(session)
        speed_spell(session)
        category(session)
        word_chain(session)
        session.quit()

        empty = os.path.join(work, "empty-data")
        settings(empty)
        session = Session(work, fixture_app(work, real, "unplayable"), empty)
        session.start()
        to_games(session)
        unplayable(session)
        session.quit()
    except Failure as e:
        report(e, session, work)
        return 1
    finally:
        clean_up(session, wm, work)
    print("five games played by keys: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
