#!/usr/bin/env python3
"""A local stand-in for the update host: serves files and programmed answers.

Usage: mock_update_server.py --root DIR [--host 127.0.0.1] [--port 0]

Prints "PORT <n>" once it listens. GET /<path> answers with the file DIR/<path>
(404 when there is none), unless a program says otherwise.
Control endpoints (never logged):
  POST /__program  {"path": "/exact/path", "status": 404, "body_base64": "..."}
                   answers that path so from now on; with "trickle": seconds and
                   no body, the file itself is sent 1 KiB at a time, that many
                   seconds apart (a slow line)
  POST /__reset    forgets programs and the log
  GET  /__log      the JSON list of requests: path and User-Agent
Also usable in-process: serve(root, host) returns (server, thread). Standard library only.
"""

import argparse
import base64
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class State:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.log = []
        self.programs = {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", content_type="application/octet-stream", trickle=0.0):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            if trickle <= 0:
                self.wfile.write(body)
                return
            for start in range(0, len(body), 1024):
                self.wfile.write(body[start:start + 1024])
                self.wfile.flush()
                time.sleep(trickle)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        size = int(self.headers.get("Content-Length") or 0)
        request = json.loads(self.rfile.read(size) or b"{}")
        with self.state.lock:
            if self.path == "/__program":
                self.state.programs[request["path"]] = request
            elif self.path == "/__reset":
                self.state.programs.clear()
                self.state.log.clear()
            else:
                self.send(404)
                return
        self.send(200, b"{}", content_type="application/json")

    def do_GET(self):
        if self.path == "/__log":
            with self.state.lock:
                body = json.dumps(self.state.log).encode()
            self.send(200, body, content_type="application/json")
            return
        with self.state.lock:
            self.state.log.append({"path": self.path, "agent": self.headers.get("User-Agent", "")})
            program = self.state.programs.get(self.path)
        trickle = float(program.get("trickle", 0)) if program else 0.0
        if program and ("body_base64" in program or not trickle):
            body = base64.b64decode(program.get("body_base64", ""))
            self.send(program.get("status", 200), body, trickle=trickle)
            return
        path = os.path.realpath(os.path.join(self.state.root, self.path.lstrip("/")))
        if not path.startswith(self.state.root + os.sep) or not os.path.isfile(path):
            self.send(404, b"<html><body>Not found</body></html>", content_type="text/html")
            return
        with open(path, "rb") as f:
            self.send(200, f.read(), trickle=trickle)


def serve(root, host="127.0.0.1", port=0):
    handler = type("BoundHandler", (Handler,), {"state": State(root)})
    server = ThreadingHTTPServer((host, port), handler)
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server, thread


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server, thread = serve(args.root, args.host, args.port)
    print("PORT", server.server_address[1], flush=True)
    try:
        thread.join()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
