#!/usr/bin/env python3
"""A local stand-in for the maker's feedback host.

Usage: mock_feedback_server.py [--host 127.0.0.1] [--port 0]

Prints "PORT <n>" once it listens. POST /beta/feedback takes one JSON record
and answers 200, unless a program says otherwise.
Control endpoints (never logged):
  POST /__program  {"refuse": ["message", ...], "delay": 1.5, "status": 503,
                    "body_bytes": 2000000, "redirect": "http://..."}
                   refuses (with "status", default 500) every record whose
                   "message" is listed; answers every record "delay" seconds late;
                   answers with a body of "body_bytes" bytes; answers every post to
                   /beta/feedback with "status" (default 307) and a Location of
                   "redirect" (POST /beta/moved takes records like /beta/feedback)
  POST /__reset    forgets the program and the log
  GET  /__log      the JSON list of posts, in the order they arrived: "record"
                   (the parsed body), "agent", "type" (Content-Type), "status",
                   "started" and "ended" (seconds on the server's monotonic clock)
  GET  /__started  how many posts have arrived so far, answered or not
Standard library only.
"""

import argparse
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
LOG = []
PROGRAM = {}
STARTED = [0]
# Raised by each reset, so a post still open from before one is not logged after it.
GENERATION = [0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"{}", location=None):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def do_GET(self):
        with LOCK:
            if self.path == "/__log":
                return self.send(200, json.dumps(LOG).encode())
            if self.path == "/__started":
                return self.send(200, json.dumps(STARTED[0]).encode())
        self.send(404)

    def do_POST(self):
        raw = self.body()
        if self.path == "/__program":
            with LOCK:
                PROGRAM.clear()
                PROGRAM.update(json.loads(raw or b"{}"))
            return self.send(200)
        if self.path == "/__reset":
            with LOCK:
                PROGRAM.clear()
                LOG.clear()
                STARTED[0] = 0
                GENERATION[0] += 1
            return self.send(200)
        if self.path not in ("/beta/feedback", "/beta/moved"):
            return self.send(404)
        started = time.monotonic()
        with LOCK:
            STARTED[0] += 1
            program = dict(PROGRAM)
            generation = GENERATION[0]
        try:
            record = json.loads(raw)
        except ValueError:
            record = None
        status = 200
        location = None
        if not isinstance(record, dict):
            status = 400
        elif record.get("message") in program.get("refuse", []):
            status = int(program.get("status", 500))
        elif program.get("redirect") and self.path == "/beta/feedback":
            status = int(program.get("status", 307))
            location = program["redirect"]
        time.sleep(float(program.get("delay", 0)))
        with LOCK:
            if generation != GENERATION[0]:
                return self.send(status)
            LOG.append({"record": record, "agent": self.headers.get("User-Agent", ""),
                        "type": self.headers.get("Content-Type", ""), "status": status,
                        "path": self.path, "host": self.headers.get("Host", ""),
                        "started": started, "ended": time.monotonic()})
        size = int(program.get("body_bytes", 0))
        self.send(status, b" " * size if size else b"{}", location)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
