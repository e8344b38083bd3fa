#!/usr/bin/env python3
"""Grimhold's development server for the online services, on 127.0.0.1 only.

Serves a directory (default: site/ beside this script):
  GET /values                 the remote-configuration answer: one JSON object whose members are
                              the files values/<Game>.json, each given as JSON text (the form the
                              game's remote values take)
  GET /kestro/<kind>.json     the ad networks' creative descriptions ({"image", "clickUrl",
  GET /ostrel/<kind>.json     "caption", "expiresInSeconds", "durationSeconds"}), as files
  GET /pictures/<name>.png    pictures from --pictures (default: the dev build's generated textures)

Try it:
  python3 tools/devserver/devserver.py --port 8765 &
  build/dev/app/grimhold --headless --data-dir /tmp/gh --remote-config http://127.0.0.1:8765/values \\
      --ad interstitial@400 --frames 700
Change one value (values/Grimhold.json, "InterstitialData": "Ostrel") and run again with a fresh
--data-dir (a later run of the same version answers from the game's cache for 12 hours).
"""
import argparse
import http.server
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

TYPES = {".json": "application/json", ".png": "image/png", ".jpg": "image/jpeg"}


def inside(base, relative):
    """The file under base that relative names, or None when it would leave base."""
    path = os.path.realpath(os.path.join(base, relative.lstrip("/")))
    return path if path.startswith(os.path.realpath(base) + os.sep) and os.path.isfile(path) else None


def remote_values(site):
    folder = os.path.join(site, "values")
    answer = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read().strip()
        json.loads(text)  # a broken file should fail here, loudly, not in the game
        answer[name[:-5]] = text
    return json.dumps(answer).encode("utf-8")


def handler_for(site, pictures):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "GrimholdDev/1"

        def answer(self, status, body=b"", kind="text/plain"):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            try:
                if path == "/values":
                    return self.answer(200, remote_values(site), "application/json")
                base, rest = (pictures, path[len("/pictures/"):]) if path.startswith("/pictures/") else (site, path)
                found = inside(base, rest)
                if not found:
                    return self.answer(404, b"not here\n")
                with open(found, "rb") as f:
                    body = f.read()
                return self.answer(200, body, TYPES.get(os.path.splitext(found)[1], "application/octet-stream"))
            except (OSError, ValueError) as e:
                return self.answer(500, ("%s\n" % e).encode("utf-8"))

    return Handler


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, default=8765)
    p.add_argument("--site", default=os.path.join(HERE, "site"))
    p.add_argument("--pictures", default=os.path.join(ROOT, "build", "dev", "assets", "generated", "textures"))
    a = p.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler_for(a.site, a.pictures))
    print("Grimhold development server on http://127.0.0.1:%d (site %s)" % (server.server_port, a.site), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
