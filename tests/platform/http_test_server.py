#!/usr/bin/python3
"""A small HTTP(S) server on 127.0.0.1 for the tests of the HTTP client, the
updater and the version check.

It prints "PORT <n>" once it listens and ends after --lifetime seconds or when
its standard input closes (the test that started it has gone), whichever comes
first. The first path segment chooses the answer; the rest of the path is kept
for the cases that need it:
  /files/<name>...     the file <root>/<name> (404 when missing)
  /status/<code>/...   that status with a short body
  /reason/<code>/<hex>/...  that status with the reason phrase whose bytes are
                       <hex>
  /hang/...            accepts and never answers
  /short/...           announces 1000 bytes, sends 10 and closes
  /endless/...         status 200 and data without end, no length announced
  /redirect/<n>/<rest> n redirects (n >= 1), the last one to /<rest>
  /agent/...           the request's User-Agent as the body
  /goto?<address>      a redirect to that whole address
  /trickle/<n>/<ms>/.. announces n bytes and sends one byte every <ms> milliseconds
With --log, the path of every request is appended to that file, one a line.
It is a proxy too: a request for a whole address ("GET http://host:port/path")
is logged with that address and answered as the request for its path; a tunnel
("CONNECT host:port") is logged as "CONNECT host:port" and refused with 502.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def log_message(self, *args):
        pass

    def send_body(self, code, body, content_type="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    log = None

    def note(self, line):
        if Handler.log:
            with open(Handler.log, "a") as f:
                f.write(line + "\n")

    def do_CONNECT(self):
        self.note("CONNECT " + self.path)
        self.send_body(502, b"no tunnel")
        self.close_connection = True

    def do_GET(self):
        self.note(self.path)
        path = self.path
        if path.startswith("http://"):
            path = "/" + path.split("/", 3)[3]
        parts = path.split("?", 1)[0].lstrip("/").split("/")
        kind, rest = parts[0], parts[1:]
        try:
            if kind == "files":
                path = os.path.join(self.root, *rest)
                if not os.path.isfile(path):
                    self.send_body(404, b"missing")
                    return
                with open(path, "rb") as f:
                    self.send_body(200, f.read())
            elif kind == "status":
                self.send_body(int(rest[0]), b"status")
            elif kind == "reason":
                # Written as bytes: send_response would refuse any beyond Latin-1.
                phrase = bytes.fromhex(rest[1])
                self.log_request(int(rest[0]))
                self.wfile.write(b"%s %d %s\r\n" % (self.protocol_version.encode(),
                                                    int(rest[0]), phrase))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "hang":
                time.sleep(3600)
            elif kind == "short":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                self.close_connection = True
            elif kind == "endless":
                self.send_response(200)
                self.end_headers()
                block = b"x" * 65536
                while True:
                    self.wfile.write(block)
            elif kind == "redirect":
                count = int(rest[0])
                target = "/" + "/".join(rest[1:]) if count <= 1 else \
                    "/redirect/%d/%s" % (count - 1, "/".join(rest[1:]))
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "trickle":
                count, pause = int(rest[0]), int(rest[1]) / 1000.0
                self.send_response(200)
                self.send_header("Content-Length", str(count))
                self.end_headers()
                for _ in range(count):
                    self.wfile.write(b"{")
                    self.wfile.flush()
                    time.sleep(pause)
            elif kind == "goto":
                self.send_response(302)
                self.send_header("Location", path.split("?", 1)[1])
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "agent":
                self.send_body(200, self.headers.get("User-Agent", "").encode())
            else:
                self.send_body(404, b"unknown")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    args = parser.parse_args()
    Handler.root = args.root
    Handler.log = args.log
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
