#!/usr/bin/python3
"""A stand-in screen reader for the GUI tests: it listens on the accessibility
bus for focus changes and, synchronously, for every key, and keeps none, as
Orca does with keys that are not its own. While it listens, Qt's accessibility
bridge holds each key press back, hands it over, and delivers it again.

Usage: key-listener.py READY_FILE (written once it listens)."""
import sys

import pyatspi


def on_key(event):
    return False  # never kept


def on_event(event):
    pass


pyatspi.Registry.registerEventListener(on_event, "focus:", "object:state-changed:focused")
pyatspi.Registry.registerKeystrokeListener(
    on_key,
    mask=pyatspi.allModifiers(),
    kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
    synchronous=True,
    preemptive=True,
)
# The registry must answer too: under load it can come up without reaching
# the accessibility bus, and then every key waits out the bridge's time-out.
pyatspi.Registry.getDesktop(0).childCount
with open(sys.argv[1], "w") as ready:
    ready.write("listening\n")
pyatspi.Registry.start()
