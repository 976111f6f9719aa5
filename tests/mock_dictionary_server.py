#!/usr/bin/env python3
"""A local stand-in for Wiktionary's page-source interface and the Free Dictionary API.

Usage: mock_dictionary_server.py --host 127.0.0.1 [--port 0] [--fixtures DIR]

Prints "PORT <n>" once it listens. Serves
  /w/rest.php/v1/page/<word>     from DIR/wiktionary/<word>.wiki as {"title", "source"}, else 404
  /api/v2/entries/en/<word>      from DIR/freedict/<word>.json, else 404
  /                              200 (the connection check)
Control endpoints (never logged):
  POST /__program  {"path": "/exact/path", "status": 429, "headers": {...}, "body": "...",
                    "delay": 1.5, "times": 1}   answers that path so, "times" times (default: always);
                   optional: "repeat": n (the body n times over), "gzip": true (sent gzip-encoded),
                   "trickle": seconds (the body sent one byte at a time, this long between bytes)
  POST /__reset    forgets programs and the log
  GET  /__log      the JSON list of requests: path, agent, start, end, inflight (requests open at start)
Times are seconds on the server's monotonic clock. Standard library only.
"""

import argparse
import gzip
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote

LOCK = threading.Lock()
LOG = []
PROGRAMS = {}
INFLIGHT = [0]
FIXTURES = "."


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=None, content_type="application/json", trickle=0.0):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if not body:
            return
        try:
            if trickle <= 0:
                self.wfile.write(body)
                return
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(trickle)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def control(self):
        if self.path == "/__log" and self.command == "GET":
            with LOCK:
                body = json.dumps(LOG).encode()
            self.send(200, body)
            return True
        if self.path == "/__reset" and self.command == "POST":
            self.read_body()
            with LOCK:
                LOG.clear()
                PROGRAMS.clear()
            self.send(200, b"{}")
            return True
        if self.path == "/__program" and self.command == "POST":
            wanted = json.loads(self.read_body() or b"{}")
            with LOCK:
                PROGRAMS[wanted["path"]] = wanted
            self.send(200, b"{}")
            return True
        return False

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_POST(self):
        if not self.control():
            self.send(405)

    def do_GET(self):
        if self.control():
            return
        start = time.monotonic()
        with LOCK:
            INFLIGHT[0] += 1
            entry = {"path": self.path, "agent": self.headers.get("User-Agent", ""), "start": start,
                     "inflight": INFLIGHT[0]}
            LOG.append(entry)
            program = PROGRAMS.get(self.path)
            if program is not None and "times" in program:
                program["times"] -= 1
                if program["times"] <= 0:
                    del PROGRAMS[self.path]
        try:
            self.answer(program)
        finally:
            with LOCK:
                INFLIGHT[0] -= 1
                entry["end"] = time.monotonic()

    def answer(self, program):
        if program is not None:
            time.sleep(float(program.get("delay", 0)))
            body = program.get("body", "")
            body = body.encode() if isinstance(body, str) else json.dumps(body).encode()
            body *= int(program.get("repeat", 1))
            headers = dict(program.get("headers") or {})
            if program.get("gzip"):
                body = gzip.compress(body, compresslevel=9)
                headers["Content-Encoding"] = "gzip"
            self.send(int(program.get("status", 200)), body, headers, trickle=float(program.get("trickle", 0)))
            return
        path = self.path.split("?", 1)[0]
        if path == "/":
            self.send(200, b"{}")
            return
        for prefix, folder, suffix in (("/w/rest.php/v1/page/", "wiktionary", ".wiki"),
                                       ("/api/v2/entries/en/", "freedict", ".json")):
            if path.startswith(prefix):
                word = unquote(path[len(prefix):])
                name = os.path.join(FIXTURES, folder, word + suffix)
                if "/" in word or word.startswith(".") or not os.path.isfile(name):
                    self.send(404, b'{"title": "Not found"}')
                    return
                with open(name, "rb") as f:
                    data = f.read()
                if folder == "wiktionary":
                    data = json.dumps({"title": word, "source": data.decode("utf-8")}).encode()
                self.send(200, data)
                return
        self.send(404, b'{"title": "Not found"}')


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up on a body (too large, too slow) resets the connection: expected.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    global FIXTURES
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--fixtures", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                           "fixtures", "lookup"))
    args = parser.parse_args()
    FIXTURES = args.fixtures
    server = Server((args.host, args.port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
