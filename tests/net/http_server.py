#!/usr/bin/env python3
"""A loopback HTTP/1.0 server for the download tests and the benchmark.

  http_server.py ROOT PORTFILE [--tls CERT KEY] [--log FILE] [--lifetime S]

Listens on a free port of 127.0.0.1 (written to PORTFILE) and answers by path:
  /arquivo/NAME        ROOT/NAME with Content-Length, honouring "Range: bytes=N-"
  /ignora-range/NAME   the same, always whole (200)
  /sem-tamanho/NAME    ROOT/NAME as text/html without a length, closed at its end
  /audio/NAME          ROOT/NAME as audio/mpeg without a length
  /corta/N/NAME        announces the whole length, sends N bytes (of what the
                       range asked for) and cuts the connection
  /status/CODE         that status with a small body
  /vai/ENCODED-URL     302 to the URL (percent-encoded in the path)
  /relativo/NAME       302 to "../arquivo/NAME" (a relative location)
  /raiz/NAME           302 to "/arquivo/NAME"
  /laco                302 to itself, for ever
  /sem-destino         302 without a Location
Every request's lines (request line, then headers as received) are appended to
the log, followed by an empty line. Files go out with sendfile, so the server
is not what limits a download.
"""
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

BLOCK = 1 << 20


class Server:
    def __init__(self, root, log_path):
        self.root = root
        self.log_path = log_path
        self.log_lock = threading.Lock()

    def log(self, lines):
        if not self.log_path:
            return
        with self.log_lock, open(self.log_path, "ab") as out:
            out.write(b"".join(line + b"\n" for line in lines) + b"\n")

    def handle(self, connection):
        try:
            connection.settimeout(30)
            request = b""
            while b"\r\n\r\n" not in request and b"\n\n" not in request:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                request += chunk
            head = request.replace(b"\r\n", b"\n").split(b"\n\n", 1)[0]
            lines = head.split(b"\n")
            self.log(lines)
            parts = lines[0].split(b" ")
            path = urllib.parse.unquote_to_bytes(parts[1] if len(parts) > 1 else b"/").decode("latin-1")
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(b":")
                headers[name.strip().lower().decode("latin-1")] = value.strip().decode("latin-1")
            self.answer(connection, path, headers)
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                connection.close()
            except OSError:
                pass

    def send_head(self, connection, status, fields):
        text = "HTTP/1.0 %s\r\n" % status + "".join("%s: %s\r\n" % f for f in fields) + "\r\n"
        connection.sendall(text.encode("latin-1"))

    def range_start(self, headers):
        value = headers.get("range", "")
        if value.startswith("bytes=") and value.endswith("-"):
            try:
                return int(value[6:-1])
            except ValueError:
                return None
        return None

    def send_file(self, connection, path, start, count):
        with open(path, "rb") as source:
            if isinstance(connection, ssl.SSLSocket):
                source.seek(start)
                while count > 0:
                    chunk = source.read(min(BLOCK, count))
                    if not chunk:
                        break
                    connection.sendall(chunk)
                    count -= len(chunk)
            else:
                connection.sendfile(source, start, count)

    def answer(self, connection, path, headers):
        pieces = path.strip("/").split("/")
        kind = pieces[0]
        if kind == "status":
            body = b"estado " + pieces[1].encode() + b"\n"
            self.send_head(connection, pieces[1] + " Teste", [("Content-Type", "text/plain"),
                                                              ("Content-Length", len(body))])
            connection.sendall(body)
        elif kind == "vai":
            self.send_head(connection, "302 Found", [("Location", "/".join(pieces[1:]))])
        elif kind == "relativo":
            self.send_head(connection, "302 Found", [("Location", "../arquivo/" + pieces[1])])
        elif kind == "raiz":
            self.send_head(connection, "302 Found", [("Location", "/arquivo/" + pieces[1])])
        elif kind == "laco":
            self.send_head(connection, "302 Found", [("Location", "/laco")])
        elif kind == "sem-destino":
            self.send_head(connection, "302 Found", [("Content-Length", 0)])
        elif kind in ("arquivo", "ignora-range", "corta", "sem-tamanho", "audio"):
            cut = int(pieces[1]) if kind == "corta" else None
            name = pieces[-1]
            full = os.path.join(self.root, name)
            if not os.path.isfile(full):
                self.send_head(connection, "404 Not Found", [("Content-Length", 0)])
                return
            size = os.path.getsize(full)
            if kind == "sem-tamanho":
                self.send_head(connection, "200 OK", [("Content-Type", "text/html")])
                self.send_file(connection, full, 0, size)
                return
            if kind == "audio":
                self.send_head(connection, "200 OK", [("Content-Type", "audio/mpeg")])
                self.send_file(connection, full, 0, size)
                return
            start = self.range_start(headers) if kind != "ignora-range" else None
            if start is not None and start >= size and size > 0:
                self.send_head(connection, "416 Range Not Satisfiable",
                               [("Content-Range", "bytes */%d" % size), ("Content-Length", 0)])
                return
            if start:
                self.send_head(connection, "206 Partial Content",
                               [("Content-Type", "application/octet-stream"),
                                ("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size)),
                                ("Content-Length", size - start)])
            else:
                start = 0
                self.send_head(connection, "200 OK", [("Content-Type", "application/octet-stream"),
                                                      ("Content-Length", size)])
            count = size - start
            if cut is not None:
                count = min(count, cut)
            self.send_file(connection, full, start, count)
        else:
            self.send_head(connection, "404 Not Found", [("Content-Length", 0)])


def main():
    arguments = sys.argv[1:]
    root, port_file = arguments[0], arguments[1]
    tls = None
    log_path = None
    lifetime = 120
    i = 2
    while i < len(arguments):
        if arguments[i] == "--tls":
            tls = (arguments[i + 1], arguments[i + 2])
            i += 3
        elif arguments[i] == "--log":
            log_path = arguments[i + 1]
            i += 2
        elif arguments[i] == "--lifetime":
            lifetime = float(arguments[i + 1])
            i += 2
        else:
            sys.exit("unknown argument " + arguments[i])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        listener = context.wrap_socket(listener, server_side=True)
    server = Server(root, log_path)
    with open(port_file + ".tmp", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    os.rename(port_file + ".tmp", port_file)
    end = time.time() + lifetime
    listener.settimeout(1)
    while time.time() < end:
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        except (OSError, ssl.SSLError):
            continue
        threading.Thread(target=server.handle, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    main()
