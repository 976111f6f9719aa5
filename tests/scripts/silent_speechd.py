#!/usr/bin/env python3
"""A speech server that stops answering: it speaks the SSIP set-up replies a
client needs to connect, and never answers SPEAK (or, with --mute, anything at
all). With --no-sound it answers everything, takes every text and never says
one (no BEGIN event), as a speech-dispatcher that cannot open its sound device does.

Usage: silent_speechd.py SOCKET [--mute | --no-sound]
Listens on the Unix socket SOCKET until it is killed.
"""

import os
import socketserver
import sys

REPLIES = {
    "SET SELF CLIENT_NAME": "208 OK CLIENT NAME SET",
    "SET SELF NOTIFICATION": "220 OK NOTIFICATION SET",
    "SET SELF PRIORITY": "202 OK PRIORITY SET",
    "SET SELF RATE": "203 OK RATE SET",
    "SET SELF PITCH": "204 OK PITCH SET",
    "SET SELF LANGUAGE": "201 OK LANGUAGE SET",
    "SET SELF SYNTHESIS_VOICE": "209 OK VOICE SET",
    "CANCEL": "210 OK CANCELED",
    "STOP": "210 OK STOPPED",
    "LIST SYNTHESIS_VOICES": "249-silent\ten\tnone\r\n249 OK VOICE LIST SENT",
}

MUTE = "--mute" in sys.argv[2:]
NO_SOUND = "--no-sound" in sys.argv[2:]
next_id = [0]
next_message = [0]


class Client(socketserver.StreamRequestHandler):
    def handle(self):
        next_id[0] += 1
        client = next_id[0]
        hung = False
        text = False
        for raw in self.rfile:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if MUTE or hung:
                continue
            if text:
                if line == ".":
                    text = False
                    next_message[0] += 1
                    self.wfile.write(b"225-%d\r\n225 OK MESSAGE QUEUED\r\n" % next_message[0])
                    self.wfile.flush()
                continue
            command = line.upper()
            if command == "SPEAK" and NO_SOUND:
                text = True
                self.wfile.write(b"230 OK RECEIVING DATA\r\n")
                self.wfile.flush()
                continue
            if command == "SPEAK":
                hung = True  # the text and everything after it go unanswered
                continue
            if command == "QUIT":
                self.wfile.write(b"231 HAPPY HACKING\r\n")
                return
            if command.startswith("HISTORY GET CLIENT_ID"):
                reply = "240-%d\r\n240 OK CLIENT ID SENT" % client
            else:
                reply = next((r for prefix, r in REPLIES.items() if command.startswith(prefix)), "200 OK")
            self.wfile.write((reply + "\r\n").encode())
            self.wfile.flush()


class Server(socketserver.ThreadingMixIn, socketserver.UnixStreamServer):
    daemon_threads = True


def main():
    if len(sys.argv) < 2:
        print("Usage: silent_speechd.py SOCKET [--mute | --no-sound]", file=sys.stderr)
        return 2
    path = sys.argv[1]
    if os.path.exists(path):
        os.unlink(path)
    with Server(path, Client) as server:
        server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
