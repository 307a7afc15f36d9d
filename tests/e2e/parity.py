"""The desktop's side of the input table that the page shares (parity.json).

    parity.py TANRELO OUTDIR [--measure] [--form=directrix] [ROW_NAME...]

Runs under a private X display and D-Bus session (parity.sh sets them up).
For each row of the table it starts TANRELO afresh, sends the row's steps as
real X input (xdotool: pointer, buttons, wheel, keys held down), reads back
what the learner sees through the assistive-technology bus (the focused
control, the entry labels, the zoom bar's position, the text strip, the
selector that is down, a context menu's items) and compares it with the
row's expected values. --measure prints what was seen, row by row, as JSON,
and compares nothing. --form=directrix runs the focus-and-directrix form's
rows (the table's "directrix" part) on its program, TANRELO being
tanrelo-directrix. On a failure the program's output and a screenshot of
the row stay in OUTDIR.
"""

import json
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import pyatspi
from gi.repository import GLib

from accessible import descendants

HERE = os.path.dirname(os.path.realpath(__file__))
TABLE = os.path.join(HERE, "parity.json")

EXE, OUT = sys.argv[1], sys.argv[2]
MEASURE = "--measure" in sys.argv[3:]
DIRECTRIX = "--form=directrix" in sys.argv[3:]
ONLY = [a for a in sys.argv[3:] if not a.startswith("--")]

# Each form's design, its entry labels (by accessible name, in the model's
# field order) and its selectors (accessible name: design name).
if DIRECTRIX:
    DESIGN = os.path.join(HERE, "..", "..", "window", "Directrixsrc.ui")
    ENTRIES = ["定点ＦのX座標の入力欄", "定点ＦのY座標の入力欄", "定直線ℓの入力欄", "離心率ｅの入力欄"]
    SELECTORS = {
        "定点Ｆの座標": "SbnFZahyo", "定点ＦのX座標": "SbnXZahyo", "定点ＦのY座標": "SbnYZahyo",
        "定直線ℓ": "SbnSen", "離心率ｅ": "SbnRisinritu",
    }
else:
    DESIGN = os.path.join(HERE, "..", "..", "window", "Quorvelsrc.ui")
    ENTRIES = ["定点Ｆ１のX座標の入力欄", "定点Ｆ１のY座標の入力欄", "定点Ｆ２のX座標の入力欄", "定点Ｆ２のY座標の入力欄",
               "２定点からの距離の和・差の入力欄"]
    SELECTORS = {
        "定点Ｆ１の座標": "SbnF1Zahyo", "定点Ｆ１のX座標": "SbnX1Zahyo", "定点Ｆ１のY座標": "SbnY1Zahyo",
        "定点Ｆ２の座標": "SbnF2Zahyo", "定点Ｆ２のX座標": "SbnX2Zahyo", "定点Ｆ２のY座標": "SbnY2Zahyo",
        "２定点からの距離の和・差": "SbnKyori",
    }
KEYS = {  # the table's key names as xdotool spells them
    "Tab": "Tab", "Shift+Tab": "shift+Tab", "ArrowLeft": "Left", "ArrowRight": "Right", "ArrowUp": "Up",
    "ArrowDown": "Down", "PageUp": "Prior", "PageDown": "Next", "Home": "Home", "End": "End", "Space": "space",
    "Enter": "Return", "Escape": "Escape",
}


def design_geometry():
    """Every control's rectangle on the form (x, y, w, h), as the other end-to-end tests read
    it (ui_geometry.py), and its caption, from the form's .ui file."""
    table = subprocess.run([sys.executable, os.path.join(HERE, "ui_geometry.py"), DESIGN],
                           capture_output=True, text=True, check=True).stdout
    rects = {}
    for line in table.splitlines():
        name, *numbers = line.split()
        rects[name] = tuple(map(int, numbers))
    captions = {w.get("name"): w.findtext("./property[@name='text']/string") or ""
                for w in ET.parse(DESIGN).getroot().iter("widget")
                if w.find("./property[@name='text']") is not None}
    return rects, captions


RECTS, CAPTIONS = design_geometry()
FORM_ORIGIN_IN_AREA = RECTS["PaintBox1"][:2]  # the drawing area's place on the form


class Failure(Exception):
    pass


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=10)


class Program:
    """One run of the program, with its accessible objects found."""

    def __init__(self, name):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.log_path = os.path.join(OUT, f"{name}.log")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen([EXE], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.root = self.wait("the program on the registry", self.find, 30)
        self.wait("the drawing area", lambda: self.node("座標平面"), 10)
        by_name = {}
        for node in descendants(self.root):
            by_name.setdefault(node.name, []).append(node)
        self.by_name = by_name
        self.plane = by_name["座標平面"][0]
        self.bar = by_name["拡大・縮小"][0]
        self.entries = [by_name[n][0] for n in ENTRIES]
        self.selectors = {control: by_name[n][0] for n, control in SELECTORS.items()}
        # The focusable controls: the zoom bar and the push buttons, by their captions.
        self.focusable = {"ScrollBar1": self.bar}
        for control, caption in CAPTIONS.items():
            if control.startswith("Btn"):
                found = [n for n in by_name.get(caption, []) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
                if found:
                    self.focusable[control] = found[0]
        x, y, _, _ = self.plane.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.origin = (x - FORM_ORIGIN_IN_AREA[0], y - FORM_ORIGIN_IN_AREA[1])
        # With no window manager on the display, the window gets the
        # keyboard as a window manager would give it at the start.
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.process.pid)],
                                capture_output=True, text=True, timeout=20).stdout.split()
        if not window:
            raise Failure("no visible window of the program")
        xdo("windowfocus", "--sync", window[0])
        self.wait("the first focus", self.focus, 10)

    def find(self):
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.get_process_id() == self.process.pid:
                return candidate
        return None

    def node(self, name):
        return next((n for n in descendants(self.root) if n.name == name), None)

    def wait(self, what, predicate, seconds):
        deadline = time.monotonic() + seconds
        while True:
            pump()
            if self.process.poll() is not None:
                raise Failure(f"the program ended (status {self.process.returncode}) while waiting for {what}")
            try:
                value = predicate()
            except GLib.Error:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"gave up waiting for {what}")
            time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    # --- what the learner sees ---------------------------------------------------

    def focus(self):
        for control, node in self.focusable.items():
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return control
        return None

    def menu(self):
        """Whether a context menu is shown: a window of the program's own beside its main window."""
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True, timeout=10).stdout.split()
        return len(shown) > 1

    def seen(self, wanted):
        if self.process.poll() is not None:
            return {"ended": self.process.returncode == 0}
        got = {}
        for key in wanted:
            if key == "focus":
                got[key] = self.focus()
            elif key == "labels":
                got[key] = [n.queryText().getText(0, -1) for n in self.entries]
            elif key == "position":
                got[key] = int(round(self.bar.queryValue().currentValue))
            elif key == "strip":
                lines = self.plane.description.split("\n") if self.plane.description else []
                got[key] = [lines[0] if lines else "", lines[1] if len(lines) > 1 else ""]
            elif key == "selected":
                down = [c for c, n in self.selectors.items() if n.getState().contains(pyatspi.STATE_CHECKED)]
                got[key] = down[0] if len(down) == 1 else (None if not down else down)
            elif key == "menu":
                got[key] = self.menu()
            elif key == "ended":
                got[key] = False
        return got

    # --- the learner's input -----------------------------------------------------------

    def point(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def centre(self, control):
        x, y, w, h = RECTS[control]
        return self.point(x + w // 2, y + h // 2)

    def move(self, x, y):
        # xdotool's --sync waits for the pointer to move, and so for ever when
        # it is there already.
        here = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                              timeout=10).stdout
        if f"X={x}\n" in here and f"Y={y}\n" in here:
            return
        xdo("mousemove", "--sync", x, y)

    def step(self, s):
        kind = s[0]
        if kind == "click":
            self.move(*self.centre(s[1]))
            xdo("click", 1)
        elif kind == "rightClick":
            self.move(*self.centre(s[1]))
            xdo("click", 3)
        elif kind == "clickAt":
            self.move(*self.point(*s[1]))
            xdo("click", 1)
        elif kind == "middleClickAt":
            self.move(*self.point(*s[1]))
            xdo("click", 2)
        elif kind == "key":
            xdo("key", KEYS[s[1]])
        elif kind == "keys":
            for k in s[1]:
                xdo("key", KEYS[k])
        elif kind == "hold":
            xdo("keydown", KEYS[s[1]])
            time.sleep(s[2] / 1000)
            xdo("keyup", KEYS[s[1]])
        elif kind == "holdAt":
            self.move(*self.point(*s[1]))
            xdo("mousedown", 1)
            time.sleep(s[2] / 1000)
            xdo("mouseup", 1)
        elif kind == "wheel":
            self.move(*self.point(*s[2]))
            button = 5 if s[1] > 0 else 4
            for _ in range(abs(s[1])):
                xdo("click", button)
                time.sleep(0.05)
        elif kind == "drag":
            x, y = self.point(*s[1])
            self.move(x, y)
            xdo("mousedown", 1)
            sign = 1 if s[2] > 0 else -1
            for dx in range(10, abs(s[2]) + 1, 10):
                time.sleep(0.03)
                self.move(x + sign * dx, y)
            time.sleep(0.1)
            xdo("mouseup", 1)
        else:
            raise Failure(f"unknown step {s!r}")
        time.sleep(0.15)


def run_row(row):
    expect = row.get("expect", {})
    wanted = list(expect) if expect else ["focus", "labels", "position", "strip", "selected"]
    if MEASURE and any(s[0] == "rightClick" for s in row["steps"]):
        wanted.append("menu")
    program = Program(row["name"].replace(" ", "_").replace("/", "_")[:40])
    try:
        for s in row["steps"]:
            if program.process.poll() is not None:
                break
            program.step(s)
        # Whatever the steps started has time to finish; then the view must
        # match (a slow machine gets a few seconds more).
        time.sleep(0.4)
        deadline = time.monotonic() + (0.5 if MEASURE else 5)
        while True:
            pump()
            try:
                got = program.seen(wanted)
            except GLib.Error:
                got = None
            if got is not None and (MEASURE or got == expect) or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        if program.process.poll() is None and "menu" in wanted:
            xdo("key", "Escape")
        if not MEASURE and got != expect:
            shot = os.path.join(OUT, f"row-{row['name'][:30].replace(' ', '_').replace('/', '_')}.png")
            subprocess.run(["import", "-window", "root", shot], check=False, timeout=20)
            raise Failure(f"expected {json.dumps(expect, ensure_ascii=False)}\n"
                          f"          seen     {json.dumps(got, ensure_ascii=False)}\n          screenshot {shot}")
        return got
    finally:
        program.stop()


def main():
    with open(TABLE, encoding="utf-8") as f:
        table = json.load(f)
    rows = table["directrix"]["rows"] if DIRECTRIX else table["rows"]
    if ONLY:
        rows = [r for r in rows if r["name"] in ONLY]
    failures = 0
    measured = []
    for row in rows:
        try:
            got = run_row(row)
            if MEASURE:
                measured.append({"name": row["name"], "seen": got})
                print(json.dumps(measured[-1], ensure_ascii=False), flush=True)
            else:
                print(f"parity: ok   {row['name']}", flush=True)
        except (Failure, subprocess.SubprocessError) as e:
            failures += 1
            print(f"parity: FAIL {row['name']}\n          {e}", file=sys.stderr, flush=True)
    if not MEASURE:
        print(f"parity: {len(rows) - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
