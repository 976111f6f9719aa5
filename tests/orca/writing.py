#!/usr/bin/python3
"""The dictionary and the journal with Orca running, by keys as a blind user writes.

Runs inside tests/orca/orca-session. Usage: writing.py TARVELO_BINARY
The dictionary is the local mock (tests/mock_dictionary_server.py with the lookup fixtures).

Checks, with Orca's own speech as the record (its echo of the keys kept apart):
- a word looked up: the search field, the lookup and the first rows heard once, in order; the jump
  to its synonyms said before the row it lands on;
- a journal entry: the editor's arrival heard once; each typed letter heard once (Orca echoes
  it, the program does not say it again); the spell check sheet: the count, then the word with
  its suggestions, a replacement and the end, each once; the save answered once; leaving an entry,
  the journal's name and row come before the position;
- a quick note saved: its confirmation is the first thing heard after the key, within about a second,
  before Orca reads the window behind again; a key pressed at once after the save does not lose it.
"""
import time

from orcatest import (TESTS, check, echoed, heard_once, in_order, key, mark, mock_server, note, press, quiet,
                      returning_user, run, said, seconds_after_key, start_at_menu, type_text, wait_for)


def typed(text):
    """Types text; what Orca said besides its echo, and the echo. Waits for Orca to have echoed every key
    (on a busy machine each key takes its time through Orca), then for quiet."""
    m = mark()
    type_text(text)
    deadline = time.monotonic() + 30
    while len(echoed(m)) < len(text) and time.monotonic() < deadline:
        time.sleep(0.05)
    quiet(m, 0.8)
    return said(m), echoed(m)


def main():
    base = mock_server("mock_dictionary_server.py", "--host", "127.0.0.1", "--port", "0",
                       "--fixtures", TESTS + "/fixtures/lookup")
    returning_user()
    env = {"TARVELO_WIKTIONARY_BASE": base, "TARVELO_FREEDICT_BASE": base}
    start_at_menu(extra_env=env)

    # --- The dictionary ----------------------------------------------------------------------
    key("Home", "Down", "Down")
    press("Down", "Dictionary")
    lines = press("Return", "Type any word", 1.0)
    heard_once(lines, "the dictionary's arrival")
    lines, echo = typed("lantern")
    check(not lines, "the word typed is heard only as Orca's echo (Orca said %r, echoed %r)" % (lines, echo))
    lines = press("Return", "Definitions: lantern", 1.5)
    in_order(lines, ["Looking up lantern", "Definitions: lantern"], "the lookup")
    heard_once(lines, "the lookup")
    lines = press("Down", "Pronunciation")
    heard_once(lines, "a row of the result")
    lines = press("Down", "Definition 1")
    heard_once(lines, "the first definition")
    lines = press("ctrl+2", "synonyms for lantern", 1.0)
    check(len(lines) >= 2 and lines[0].startswith("Browsing") and "synonyms for lantern" in lines[0],
          "the jump to the synonyms is said before the row it lands on (Orca said %r)" % lines)
    heard_once(lines, "the jump to the synonyms")
    lines = press("Escape", "Back to the search field.")
    heard_once(lines, "the way back to the search field")
    press("Escape", "Ada's Menu", 1.0)

    # --- A journal entry -------------------------------------------------------------------------
    lines = press("Down", "Journal")
    lines = press("Return", "Ada's Journal", 1.0)
    heard_once(lines, "the journal's arrival")
    lines = press("Return", "Enter a title", 1.0)
    heard_once(lines, "the title prompt")
    typed("First day")
    lines = press("Return", "Ada's entry: First day.", 1.0)
    check(sum("Journal Editor" in l for l in lines) == 1, "the editor is named once (Orca said %r)" % lines)
    heard_once(lines, "the editor's arrival")
    lines, echo = typed("I went to the libary markett.")
    check(not lines, "typing is heard only as Orca's echo (Orca said %r)" % lines)
    check("l" in echo and "y" in echo, "Orca echoes the letters typed (%r)" % echo[:12])

    # --- The spell check sheet --------------------------------------------------------------------
    lines = press("ctrl+shift+semicolon", "libary", 1.5)
    in_order(lines, ["Found 2 words to check.", "Word 1 of 2. libary. Suggestions: 1. library"], "the spell check")
    # The word is marked in the editor behind the sheet, not selected: Orca says nothing of it.
    check(not any("selected" in l for l in lines), "nothing is selected behind the sheet (Orca said %r)" % lines)
    heard_once(lines, "the spell check's start")
    lines = press("1", "Suggestions:", 1.5)
    check(lines and lines[0].startswith("Replaced libary with library."),
          "the replacement is heard first (Orca said %r)" % lines)
    in_order(lines, ["Replaced libary with library.", "markett"], "the replacement and the next word")
    heard_once(lines, "the replacement and the next word")
    lines = press("1", "Spell check finished.", 1.5)
    # The last replacement and the end come before Orca reads the editor again.
    check(lines and lines[0].startswith("Replaced markett with"),
          "the last replacement is the first thing heard after the key (Orca said %r)" % lines)
    in_order(lines, ["Replaced markett with", "Spell check finished."], "the last replacement")
    heard_once(lines, "the replacement and the end")
    lines = press("ctrl+s", "Entry saved.")
    check(lines == ["Entry saved. 6 words."], "the save is answered once (%r)" % lines)
    lines = press("Escape", "Ada's Journal (1 entry)", 1.0)
    heard_once(lines, "the journal after the editor")

    # --- A quick note ------------------------------------------------------------------------------
    for title, message, then in [("Buy milk", "Two litres", None), ("Call Bob", "About Sunday", "Down")]:
        lines = press("ctrl+shift+n", "Type a title", 1.0)
        heard_once(lines, "the quick note's arrival")
        typed(title)
        key("Tab")
        typed(message)
        m = mark()
        key("ctrl+s")
        if then:
            key(then)  # at once, before the confirmation has come
        wait_for("Quick note saved: " + title, m)
        lines = quiet(m, 1.5)
        if then:
            check(any(l.startswith("Quick note saved: " + title) for l in lines),
                  "a key pressed at once does not lose the confirmation (Orca said %r)" % lines)
            continue
        check(lines and lines[0].startswith("Quick note saved: " + title),
              "the confirmation is the first thing heard after the key (Orca said %r)" % lines)
        # From Orca's echo of the key: what Orca itself still had to say before it came to the key
        # (its echo of the letters typed, on a busy machine) is not the program's time.
        took = seconds_after_key("Quick note saved", m)
        note("key to confirmation: %s s" % (None if took is None else round(took, 2)))
        check(took is not None and took <= 1.0,
              "the confirmation comes within about a second of the key (%s s)" % took)
        # (Orca names the window, then the list, both after the screen: its own reading of the window.)
        heard_once([l for l in lines if not l.endswith(" frame.")], "saving the quick note")

    # --- An entry read and left: the list comes back named, then its row, then the position ------------
    press("Home", "New Entry")
    press("Down", "Recent Entries")
    lines = press("Return", "of 4.", 1.0)
    heard_once(lines, "the recent entries")
    press("Return", "Created", 1.0)
    lines = press("Escape", "of 4.", 1.0)
    in_order(lines, ["Recent Entries", "words)", "1 of 4."], "the list after an entry")
    heard_once(lines, "the list after an entry")


run(main)
