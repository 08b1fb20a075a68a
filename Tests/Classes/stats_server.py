#!/usr/bin/env python3
"""A loopback HTTP server that records the requests it gets, for the hardware report's test.

Usage: stats_server.py RECORD PORTFILE. Listens on 127.0.0.1 on a free port, writes the port to
PORTFILE, and appends one JSON line per request to RECORD: method, path, headers, body. Answers
every request with 200 and no body. Runs until killed.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

record, portfile = sys.argv[1], sys.argv[2]


class Handler(BaseHTTPRequestHandler):
    def handle_one(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length).decode("latin-1") if length > 0 else ""
        with open(record, "a") as out:
            out.write(json.dumps({"method": self.command, "path": self.path, "headers": dict(self.headers.items()), "body": body}) + "\n")
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = handle_one
    do_POST = handle_one

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Handler)
with open(portfile + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
import os
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
