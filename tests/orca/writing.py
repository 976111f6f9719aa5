#!/usr/bin/python3
"""The dictionary and the journal with Orca running, by keys as a blind user writes.

Runs inside tests/orca/orca-session. Usage: writing.py TARVELO_BINARY
The dictionary is the local mock (tests/mock_dictionary_server.py with the lookup fixtures).

Checks, with Orca's own speech as the record (its echo of the keys kept apart):
- a word looked up: the search field, the lookup and the first rows heard once, in order;
- a journal entry: the editor's arrival heard once; each typed letter heard once (Orca echoes
  it, the program does not say it again); the spell check sheet: the count, then the word with
  its suggestions, a replacement and the end, each once; the save answered once.
"""
from orcatest import (TESTS, check, echoed, heard_once, in_order, key, mark, mock_server, press, quiet,
                      returning_user, run, said, start_at_menu, type_text)


def typed(text):
    """Types text; what Orca said besides its echo, and the echo."""
    m = mark()
    type_text(text)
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
    lines, echo = typed("I went to the libary today.")
    check(not lines, "typing is heard only as Orca's echo (Orca said %r)" % lines)
    check("l" in echo and "y" in echo, "Orca echoes the letters typed (%r)" % echo[:12])

    # --- The spell check sheet --------------------------------------------------------------------
    lines = press("ctrl+shift+semicolon", "libary", 1.5)
    in_order(lines, ["Found 1 word to check.", "Word 1 of 1. libary. Suggestions: 1. library"], "the spell check")
    # Left as it is: Orca reads the word selected in the editor behind the sheet ("libary selected"),
    # whether the word is selected before or after the sheet takes the focus.
    heard_once([l for l in lines if l not in ("libary", "selected")], "the spell check's start")
    lines = press("1", "Spell check finished.", 1.5)
    in_order(lines, ["Replaced libary with library.", "Spell check finished."], "the replacement")
    heard_once(lines, "the replacement and the end")
    lines = press("ctrl+s", "Entry saved.")
    check(lines == ["Entry saved. 6 words."], "the save is answered once (%r)" % lines)
    lines = press("Escape", "Ada's Journal (1 entry)", 1.0)
    heard_once(lines, "the journal after the editor")


run(main)
