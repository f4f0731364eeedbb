#!/usr/bin/env python3
"""The demo catalogue's server, for offline use and tests (127.0.0.1 only).

Answers the video client's search endpoint and serves one short media file
per title:

  GET /zorvak/search.php?q=TEXT&limite=N
      one result per line, "title\\id\\duration\\author", UTF-8, best first,
      at most N lines. Every word of TEXT is looked for in titles and authors
      without regard to case or accents; "tudo" lists the whole catalogue.
  GET /watch?v=ID        the title's page: its title, author and a video element
                         (what the video downloader reads, as on a real service)
  GET /media/ID.mp4      the title's media file (video/mp4, ranges honoured)
  GET anything else      a file of the --files folder, when one is given
                         (updates and tool releases in tests)

Every request line received is appended to the log file when one is given,
so tests can check what the client sent.
"""
import argparse
import html
import os
import sys
import threading
import unicodedata
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

IGNORED_WORDS = {"a", "o", "as", "os", "de", "da", "do", "das", "dos", "e", "em", "na", "no",
                 "para", "com", "um", "uma", "por"}


def folded(text):
    """Lower case without accents, for matching."""
    decomposed = unicodedata.normalize("NFD", text.lower())
    return "".join(c for c in decomposed if unicodedata.category(c) != "Mn")


def load_catalogue(path):
    entries = []
    with open(path, encoding="utf-8") as catalogue:
        for line in catalogue:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            video_id, duration, author, title = line.split("\t")
            entries.append({"id": video_id, "duration": duration, "author": author, "title": title})
    return entries


def search(entries, text):
    """Entries matching any word of text, those matching more words first."""
    words = [w for w in folded(text).replace("+", " ").split() if w not in IGNORED_WORDS]
    if words == ["tudo"]:
        return list(entries)
    scored = []
    for position, entry in enumerate(entries):
        haystack = folded(entry["title"] + " " + entry["author"])
        score = sum(1 for w in words if w in haystack)
        if score:
            scored.append((-score, position, entry))
    return [entry for _, _, entry in sorted(scored, key=lambda item: item[:2])]


class DemoHandler(BaseHTTPRequestHandler):
    server_version = "DemoCatalogue/1"

    def log_message(self, format, *args):  # quiet: the request log is ours
        pass

    def record_request(self):
        log_path = self.server.request_log
        if log_path:
            with self.server.log_lock, open(log_path, "a", encoding="utf-8", errors="replace") as log:
                log.write(self.requestline.encode("latin-1", "replace").decode("utf-8", "replace") + "\n")

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        self.record_request()
        # The request line arrives decoded as Latin-1; clients send raw UTF-8 or %-escapes.
        path = self.path.encode("latin-1", "replace").decode("utf-8", "replace")
        url = urllib.parse.urlsplit(path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True, encoding="utf-8", errors="replace")
        if url.path == "/zorvak/search.php":
            self.send_search(query, send_body)
        elif url.path == "/watch" and "v" in query:
            self.send_watch_page(query["v"][0], send_body)
        elif url.path.startswith("/media/") and url.path.endswith(".mp4"):
            self.send_media(url.path[len("/media/"):-len(".mp4")], send_body)
        elif self.server.files_folder:
            self.send_static_file(url.path, send_body)
        else:
            self.send_error(404)

    def send_search(self, query, send_body):
        text = query.get("q", [""])[0]
        try:
            limit = max(0, int(query.get("limite", ["20"])[0]))
        except ValueError:
            limit = 20
        found = search(self.server.entries, text)[:limit]
        body = "".join("%s\\%s\\%s\\%s\n" % (e["title"], e["id"], e["duration"], e["author"])
                       for e in found).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def send_watch_page(self, video_id, send_body):
        entry = next((e for e in self.server.entries if e["id"] == video_id), None)
        if entry is None:
            self.send_error(404)
            return
        title = html.escape(entry["title"])
        author = html.escape(entry["author"])
        body = ("<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">\n"
                "<title>%s</title>\n<meta property=\"og:title\" content=\"%s\">\n"
                "<meta name=\"author\" content=\"%s\">\n"
                "<meta property=\"og:video\" content=\"/media/%s.mp4\">\n</head><body>\n<h1>%s</h1><p>%s, %s</p>\n"
                "</body></html>\n"
                % (title, title, author, video_id, title, author, entry["duration"])).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def send_media(self, video_id, send_body):
        if not any(e["id"] == video_id for e in self.server.entries):
            self.send_error(404)
            return
        self.send_file(os.path.join(self.server.media_folder, video_id + ".mp4"), "video/mp4", send_body)

    def send_static_file(self, relative, send_body):
        root = os.path.realpath(self.server.files_folder)
        path = os.path.realpath(os.path.join(root, urllib.parse.unquote(relative).lstrip("/")))
        if not path.startswith(root + os.sep):
            self.send_error(404)
            return
        self.send_file(path, "application/octet-stream", send_body)

    def send_file(self, path, content_type, send_body):
        try:
            size = os.path.getsize(path)
        except OSError:
            self.send_error(404)
            return
        start, end = 0, size - 1
        ranged = self.headers.get("Range", "")
        if ranged.startswith("bytes="):
            first, _, last = ranged[len("bytes="):].partition("-")
            try:
                start = int(first) if first else 0
                end = int(last) if last else size - 1
            except ValueError:
                start, end = 0, size - 1
            if start >= size:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Connection", "close")
                self.end_headers()
                return
            end = min(end, size - 1)
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        else:
            self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(end - start + 1))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Connection", "close")
        self.end_headers()
        if not send_body:
            return
        with open(path, "rb") as media:
            media.seek(start)
            remaining = end - start + 1
            while remaining > 0:
                block = media.read(min(65536, remaining))
                if not block:
                    break
                try:
                    self.wfile.write(block)
                except (BrokenPipeError, ConnectionResetError):
                    return
                remaining -= len(block)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--port", type=int, default=8642, help="0 picks a free port")
    parser.add_argument("--port-file", help="write the port listened on here")
    parser.add_argument("--catalogue", default=os.path.join(here, "..", "data", "demo_catalogue", "catalogo.tsv"))
    parser.add_argument("--media", required=True, help="folder of ID.mp4 files")
    parser.add_argument("--files", help="folder served for every other path")
    parser.add_argument("--log", help="append every request line here")
    options = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", options.port), DemoHandler)
    server.daemon_threads = True
    server.entries = load_catalogue(options.catalogue)
    server.media_folder = options.media
    server.files_folder = options.files
    server.request_log = options.log
    server.log_lock = threading.Lock()
    if options.port_file:
        with open(options.port_file + ".tmp", "w") as port_file:
            port_file.write("%d\n" % server.server_address[1])
        os.replace(options.port_file + ".tmp", options.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
