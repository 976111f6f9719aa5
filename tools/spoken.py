"""How the typing tutor reads an exercise aloud, and how a learner turns what they hear back into text.

The reading follows the program's written rules (character names, known words said whole, digits one
by one, a space said unless it falls between two words). The hearing follows what the lessons teach a
learner: a name is its character, a letter name is a small letter, "capital X" is a capital, "capital D,
dad" is Dad, and two words heard one after the other have a space between them.
"""

import json
import unicodedata
from pathlib import Path


def characters(text):
    """User-perceived characters, near enough for typing exercises: a base character with
    the combining marks after it, and CR LF as one."""
    out = []
    for ch in text:
        if out and (unicodedata.combining(ch) or (out[-1] == "\r" and ch == "\n")):
            out[-1] += ch
        else:
            out.append(ch)
    return out


def is_letter(char):
    return unicodedata.category(char[0]).startswith("L")


def is_uppercase(char):
    # Changes when lower-cased, stays when upper-cased.
    return char.lower() != char and char.upper() == char


def is_ascii_letter(char):
    return len(char) == 1 and ("a" <= char <= "z" or "A" <= char <= "Z")


def read_json(path):
    try:
        return json.loads(Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return None


class Speech:
    def __init__(self, char_names, digit_names, known_words):
        self.char_names = dict(char_names)
        self.digit_names = dict(digit_names)
        self.known = set(known_words)

    @classmethod
    def from_data(cls, data_dir, fallback_dir=None):
        """The tables of data_dir; a table its files lack comes from fallback_dir."""
        def table(file, key):
            for folder in [data_dir, fallback_dir]:
                doc = read_json(Path(folder) / file) if folder else None
                if isinstance(doc, dict) and isinstance(doc.get(key), (dict, list)):
                    return doc[key]
            return {}
        vocabulary = [w for w in table("typing_lessons.json", "lesson_vocabulary") if isinstance(w, str)]
        common = [w for w in table("word_lists.json", "common_250") if isinstance(w, str)]
        return cls(table("keyboard.json", "char_names"), table("keyboard.json", "digit_names"),
                   set(vocabulary) | {w.lower() for w in common})

    # ---- reading ---------------------------------------------------------------------------------

    def name(self, char):
        """The spoken name of one character."""
        if char in self.char_names:
            return self.char_names[char]
        if char in self.digit_names:
            return self.digit_names[char]
        if is_letter(char):
            return "capital " + char if is_uppercase(char) else char.upper()
        return char

    def spell(self, text):
        return ", ".join(self.name(c) for c in characters(text))

    @staticmethod
    def tokens(text):
        out = []
        kind_before = None
        for char in characters(text):
            if is_ascii_letter(char):
                kind = "letters"
            elif len(char) == 1 and "0" <= char <= "9":
                kind = "digits"
            else:
                kind = None
            if kind is not None and kind == kind_before:
                out[-1] += char
            else:
                out.append(char)
            kind_before = kind
        return out

    def describe(self, text):
        """An exercise as the tutor reads it out."""
        parts = []  # (text, is_word, is_space)
        for token in self.tokens(text):
            first = token[0]
            if len(first) == 1 and first.isascii() and first.isalpha():
                lower = token.lower()
                if len(token) >= 2 and lower in self.known:
                    if token == lower:
                        parts.append((token, True, False))
                        continue
                    if token[0].isupper() and token[1:] == token[1:].lower():
                        parts.append(("capital " + token[0] + ", " + lower, True, False))
                        continue
                parts.append((self.spell(token), len(token) == 1 and lower in ("a", "i"), False))
            elif len(first) == 1 and first.isascii() and first.isdigit():
                parts.append((", ".join(self.digit_names.get(d, d) for d in token), False, False))
            elif token == " ":
                parts.append(("", False, True))
            else:
                parts.append((self.name(token), False, False))
        written = []
        for i, (piece, _, space) in enumerate(parts):
            if not space:
                written.append(piece)
                continue
            between = 0 < i < len(parts) - 1 and parts[i - 1][1] and parts[i + 1][1]
            if not between:
                written.append("space")
        return ", ".join(written)

    # ---- hearing ---------------------------------------------------------------------------------

    def heard_pieces(self, spoken):
        """What a learner makes of each item they hear: (text, kind), kind being "word" for a whole
        word, "lone" for the letter a or I (which may be the word a or I), "space", or "other".
        None when an item is nothing a learner can type."""
        by_name = {name: char for char, name in self.char_names.items()}
        digits = {name: digit for digit, name in self.digit_names.items()}
        items = spoken.split(", ") if spoken else []

        def whole_word(item):
            return len(item) >= 2 and item.isascii() and item.isalpha() and item.islower() \
                and item not in by_name and item not in digits

        pieces = []
        i = 0
        while i < len(items):
            item = items[i]
            rest = items[i + 1] if i + 1 < len(items) else ""
            if item.startswith("capital ") and len(item) == 9 and is_ascii_letter(item[8]):
                letter = item[8]
                if whole_word(rest) and rest[0] == letter.lower():
                    # "capital D, dad": the word, starting with its capital.
                    pieces.append((letter + rest[1:], "word"))
                    i += 2
                    continue
                pieces.append((letter, "lone" if letter in "AI" else "other"))
            elif item in by_name:
                char = by_name[item]
                pieces.append((char, "space" if char == " " else "other"))
            elif item in digits:
                pieces.append((digits[item], "other"))
            elif len(item) == 1 and "A" <= item <= "Z":
                pieces.append((item.lower(), "lone" if item in "AI" else "other"))
            elif whole_word(item):
                pieces.append((item, "word"))
            else:
                return None
            i += 1
        return pieces

    def hear(self, spoken):
        """The text a learner types for what they hear; None when some of it cannot be typed."""
        pieces = self.heard_pieces(spoken)
        if pieces is None:
            return None
        out = ""
        for i, (text, kind) in enumerate(pieces):
            if i:
                before = pieces[i - 1][1]
                # Two words one after the other have a space between them; a lone a or I counts as a
                # word only beside a whole word, since "A, A" is heard as two letters.
                if {before, kind} <= {"word", "lone"} and "word" in (before, kind):
                    out += " "
            out += text
        return out
