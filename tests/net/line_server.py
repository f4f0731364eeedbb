#!/usr/bin/env python3
"""Loopback helpers for the network script tests.

  line_server.py serve PORTFILE   answers every line with "eco: " and the line
                                  (CR LF), one client after another, on a free
                                  port of 127.0.0.1 written to PORTFILE
  line_server.py free-port        prints a port that was free a moment ago
  line_server.py client PORT FILE connects once PORT listens (trying for up to
                                  20 s), sends "cliente" CR LF, and writes the
                                  line it gets back to FILE
Each ends by itself after a minute at most.
"""
import os
import socket
import sys
import time

LIFETIME = 60


def serve(port_file):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    listener.settimeout(LIFETIME)
    with open(port_file + ".tmp", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    os.rename(port_file + ".tmp", port_file)
    end = time.time() + LIFETIME
    while time.time() < end:
        try:
            client, _ = listener.accept()
        except socket.timeout:
            return
        client.settimeout(LIFETIME)
        data = b""
        try:
            while True:
                chunk = client.recv(4096)
                if not chunk:
                    break
                data += chunk
                while b"\n" in data:
                    line, data = data.split(b"\n", 1)
                    client.sendall(b"eco: " + line.rstrip(b"\r") + b"\r\n")
        except OSError:
            pass
        client.close()


def free_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    probe.bind(("127.0.0.1", 0))
    print(probe.getsockname()[1])
    probe.close()


def client(port, answer_file):
    end = time.time() + 20
    while True:
        try:
            connection = socket.create_connection(("127.0.0.1", int(port)), timeout=LIFETIME)
            break
        except OSError:
            if time.time() > end:
                return
            time.sleep(0.05)
    connection.sendall(b"cliente\r\n")
    data = b""
    while b"\n" not in data:
        chunk = connection.recv(4096)
        if not chunk:
            break
        data += chunk
    with open(answer_file, "wb") as out:
        out.write(data)
    connection.close()


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "serve":
        serve(sys.argv[2])
    elif command == "free-port":
        free_port()
    elif command == "client":
        client(sys.argv[2], sys.argv[3])
