#!/usr/bin/env python3
"""The board's settings (deploy/tanrelo/server.conf) under the real server.

    python3 tests/deploy/board.py BUILT_SERVER BUILT_PAGE_FOLDER

The shipped file, with only its paths and its port put somewhere of this
test's own, starts the server in board mode: it listens on loopback alone,
answers the code-less routes 404 {"refused":"code"}, and opens a class only
with the pass in the pass file, which it reads again at each opening (a new
pass works at once, the old one no more). sqlite3's .backup copies the
lesson while the server runs and writes to it (WAL mode); the copy holds the
class and its points, and put back while the server is stopped it is the
lesson the server starts with.

Standard library only, and Debian's sqlite3 program (the command the board's
page gives).
"""

import json
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
CONF = os.path.join(HERE, "..", "..", "deploy", "tanrelo", "server.conf")

# The worked example's task and four of its hits at the zoom bar's first span.
TASK = "foci -3,0 3,0 sum 10"
HITS = [(330, 198), (330, 462), (495, 330), (165, 330)]
SPAN = 20
LEARNERS = ["0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"]


def fail(why):
    print(f"FAIL: {why}", file=sys.stderr)
    sys.exit(1)


def check(ok, why):
    if not ok:
        fail(why)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """The real server with the given settings file, on its port."""

    def __init__(self, program, conf, port):
        self.port = port
        self.child = subprocess.Popen([program, "--config", conf], stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            check(self.child.poll() is None, f"the server stopped ({self.child.returncode}) with the shipped settings")
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1):
                    break
            except OSError:
                check(time.monotonic() < deadline, "the server did not listen within 20 s")
                time.sleep(0.1)

    def ask(self, method, path, body=None, token=None):
        """(status, JSON answer or None)."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if token is not None:
            request.add_header("Authorization", f"Bearer {token}")
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                status, text = answer.status, answer.read()
        except urllib.error.HTTPError as refused:
            status, text = refused.code, refused.read()
        try:
            return status, json.loads(text)
        except ValueError:
            return status, None

    def stop(self):
        self.child.terminate()
        return self.child.wait(timeout=20)


def listening_addresses(port):
    """The local addresses of the sockets listening on port (IPv4 and IPv6)."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        if not os.path.exists(table):
            continue
        with open(table, encoding="ascii") as f:
            for line in f.readlines()[1:]:
                local, state = line.split()[1], line.split()[3]
                address, hex_port = local.split(":")
                if state == "0A" and int(hex_port, 16) == port:  # 0A: LISTEN
                    found.append(address)
    return found


def main(program, page):
    work = tempfile.mkdtemp(prefix="tanrelo-board-")
    server = None
    try:
        port = free_port()
        pass_file = os.path.join(work, "teacher-pass")
        lesson = os.path.join(work, "lesson.sqlite3")
        with open(pass_file, "w", encoding="utf-8") as f:
            f.write("first pass of the board\n")
        # The shipped settings, with their paths and port replaced, and
        # nothing else changed.
        with open(CONF, encoding="utf-8") as f:
            text = f.read()
        for shipped, here in (("pass-file = /etc/tanrelo/teacher-pass", f"pass-file = {pass_file}"),
                              ("lesson = /var/lib/tanrelo/lesson.sqlite3", f"lesson = {lesson}"),
                              ("folder = /usr/share/tanrelo/www", f"folder = {page}"),
                              ("port = 8080", f"port = {port}")):
            check(text.count(shipped + "\n") == 1, f"server.conf has no line '{shipped}'")
            text = text.replace(shipped + "\n", here + "\n")
        conf = os.path.join(work, "server.conf")
        with open(conf, "w", encoding="utf-8") as f:
            f.write(text)

        server = Server(program, conf, port)
        check(listening_addresses(port) == ["0100007F"],
              f"the server listens on {listening_addresses(port)}, not on 127.0.0.1 alone")
        check(server.ask("GET", "/class/task") == (404, {"refused": "code"}), "a code-less task is not 404 code")

        # The pass, and a new pass without a restart.
        check(server.ask("POST", "/class/open", {})[0] == 401, "a class opened without the pass")
        check(server.ask("POST", "/class/open", {}, "a wrong pass")[0] == 401, "a class opened with a wrong pass")
        status, opened = server.ask("POST", "/class/open", {}, "first pass of the board")
        check(status == 201, f"the pass did not open a class ({status})")
        code, key = opened["code"], opened["key"]
        with open(pass_file, "w", encoding="utf-8") as f:
            f.write("second pass of the board\n")
        check(server.ask("POST", "/class/open", {}, "first pass of the board")[0] == 401,
              "the old pass still opens a class")
        check(server.ask("POST", "/class/open", {}, "second pass of the board")[0] == 201,
              "the new pass does not open a class without a restart")

        # Points in the class.
        status, _ = server.ask("POST", f"/class/{code}/teacher/task", {"task": TASK}, key)
        check(status == 200, f"the teacher's task ({status})")
        for seq, (x, y) in enumerate(HITS[:2]):
            for learner in LEARNERS:
                hit = {"learner": learner, "seq": seq, "task": TASK, "x": x, "y": y, "span": SPAN}
                status, answer = server.ask("POST", f"/class/{code}/hits", hit)
                check(status == 200 and answer.get("stored") is True, f"a hit was not stored: {status} {answer}")

        # The backup, as the board's page gives it, while the server runs.
        mode = subprocess.run(["sqlite3", lesson, "PRAGMA journal_mode"], capture_output=True, text=True, check=True)
        check(mode.stdout.strip() == "wal", f"the lesson's journal is {mode.stdout.strip()}, not WAL")
        backup = os.path.join(work, "backup", "lesson.sqlite3")
        os.mkdir(os.path.dirname(backup))
        subprocess.run(["sqlite3", lesson, f".backup '{backup}'"], check=True)
        # The server goes on writing afterwards.
        hit = {"learner": LEARNERS[0], "seq": 2, "task": TASK, "x": HITS[2][0], "y": HITS[2][1], "span": SPAN}
        status, answer = server.ask("POST", f"/class/{code}/hits", hit)
        check(status == 200 and answer.get("yours") == 3, f"the hit after the backup: {status} {answer}")

        with sqlite3.connect(f"file:{backup}?mode=ro", uri=True) as copy:
            check(copy.execute("PRAGMA integrity_check").fetchone() == ("ok",), "the backup is damaged")
            classes = copy.execute("SELECT code FROM class ORDER BY id").fetchall()
            check(len(classes) == 2 and classes[0] == (code,),
                  f"the backup's classes: {classes}, not the two opened")
            points = copy.execute("SELECT count(*) FROM hit").fetchone()[0]
            check(points == 4, f"the backup holds {points} points, not the 4 before it")

        # Put back while the server is stopped, the backup is the lesson.
        check(server.stop() == 0, "the server did not end cleanly on SIGTERM")
        server = None
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(lesson + suffix):
                os.remove(lesson + suffix)
        shutil.copyfile(backup, lesson)
        server = Server(program, conf, port)
        status, task = server.ask("GET", f"/class/{code}/task?learner={LEARNERS[0]}")
        check(status == 200 and task.get("yours") == 2, f"the restored class: {status} {task}")
        print(f"board settings: ok (class {code}; backup while running: 4 points, restored)")
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: board.py BUILT_SERVER BUILT_PAGE_FOLDER")
    main(sys.argv[1], sys.argv[2])
