"""What a screen reader finds of the real program over the AT-SPI bus.

    atspi.py TANRELO OUTDIR

Runs under a private X display and D-Bus session (atspi.sh sets them up).
Starts TANRELO with Qt's accessibility bridge on and, through the registry:
finds the program and checks the names, roles and states of the selectors
and entry labels; presses selectors and keypad keys through the Action
interface, checking which selector is checked and pressed and reading the
entry labels' text, and that the program announced each change; enters the
worked exercise (F1 (-3, 0), F2 (3, 0), sum 10), confirms it, clicks the
drawing area at P = (0, 4) and reads the text strip from the drawing area's
description; then quits with "終わる" and expects exit code 0.

Every wait polls against a deadline. The screenshot after the click, the
program's output and, on a failure, the accessible tree stay in OUTDIR.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from accessible import descendants

EXE, OUT = sys.argv[1], sys.argv[2]

SELECTORS = {  # accessible name: object name
    "定点Ｆ１の座標": "SbnF1Zahyo",
    "定点Ｆ１のX座標": "SbnX1Zahyo",
    "定点Ｆ１のY座標": "SbnY1Zahyo",
    "定点Ｆ２の座標": "SbnF2Zahyo",
    "定点Ｆ２のX座標": "SbnX2Zahyo",
    "定点Ｆ２のY座標": "SbnY2Zahyo",
    "２定点からの距離の和・差": "SbnKyori",
}
ENTRIES = {
    "定点Ｆ１のX座標の入力欄": "LblX1Zahyo",
    "定点Ｆ１のY座標の入力欄": "LblY1Zahyo",
    "定点Ｆ２のX座標の入力欄": "LblX2Zahyo",
    "定点Ｆ２のY座標の入力欄": "LblY2Zahyo",
    "２定点からの距離の和・差の入力欄": "LblKyori",
}

app = None      # the program's process
root = None     # its accessible application
events = []     # (event type, source name, detail1, any_data) as announced


def fail(message):
    print(f"atspi: FAIL: {message}", file=sys.stderr)
    if root is not None:
        try:
            with open(os.path.join(OUT, "tree.txt"), "w", encoding="utf-8") as f:
                dump(root, f, 0)
            print(f"atspi: the accessible tree is in {OUT}/tree.txt", file=sys.stderr)
        except Exception as e:  # the program may be gone
            print(f"atspi: no tree: {e}", file=sys.stderr)
    sys.exit(1)


def dump(node, f, depth):
    states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
    f.write(f"{'  ' * depth}{node.getRoleName()} {node.name!r} {states} {node.description!r}\n")
    for child in node:
        if child is not None:
            dump(child, f, depth + 1)


def pump():
    """Hands the events that have arrived to the listener."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, predicate, seconds=5.0):
    """Polls predicate, taking in events, until it holds or the deadline passes."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        if app.poll() is not None:
            fail(f"the program ended (status {app.returncode}) while waiting for {what}")
        try:
            value = predicate()
        except GLib.Error:
            value = None  # the bus did not answer in time; ask again
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"gave up waiting for {what}")
        time.sleep(0.05)


def listen(event):
    events.append((event.type, event.source.name if event.source else None, event.detail1, event.any_data))


def find_program():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.get_process_id() == app.pid:
            return candidate
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{node.name!r} has no Press action, only {names}")
    action.doAction(names.index("Press"))


def text_of(node):
    return node.queryText().getText(0, -1)


def states_of(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_CHECKED), states.contains(pyatspi.STATE_PRESSED)


def main():
    global app
    # Listening before the program starts: its bridge learns of the listener
    # as it comes up, so no announcement is lost to a race.
    pyatspi.Registry.registerEventListener(
        listen, "object:text-changed:insert", "object:state-changed:checked",
        "object:property-change:accessible-description")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    with open(os.path.join(OUT, "tanrelo.log"), "w") as log:
        app = subprocess.Popen([EXE], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        run()
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


def run():
    global root
    root = wait_for("the program on the registry", find_program, 20)
    nodes = {}
    for node in descendants(root):
        nodes.setdefault(node.name, []).append(node)

    # --- names and roles ------------------------------------------------------
    named = {}
    for names, role in ((SELECTORS, pyatspi.ROLE_PUSH_BUTTON), (ENTRIES, pyatspi.ROLE_TEXT)):
        for name in names:
            found = nodes.get(name, [])
            if len(found) != 1:
                fail(f"{len(found)} objects are named {name!r}, not one")
            if found[0].getRole() != role:
                fail(f"{name!r} is a {found[0].getRoleName()}")
            named[names[name]] = found[0]
    for name in ("X座標", "Y座標", "曲線の条件"):
        for node in nodes.get(name, []):
            if node.getRole() != pyatspi.ROLE_PANEL:  # the group box's own title
                fail(f"a {node.getRoleName()} is still named {name!r}")
    for name, obj in ENTRIES.items():
        node = named[obj]
        if not node.getState().contains(pyatspi.STATE_READ_ONLY):
            fail(f"{name!r} is not read-only")
        if text_of(node) != "":
            fail(f"{name!r} holds {text_of(node)!r} before anything was typed")

    def down_is(obj):
        """True once exactly obj's selector (None: none) is checked and pressed."""
        return all(states_of(named[o]) == ((o == obj),) * 2 for o in SELECTORS.values())

    wait_for("F1's X selected at the start", lambda: down_is("SbnX1Zahyo"))

    # --- selectors and keys through the Action interface ---------------------------
    keys = {node.name: node for node in descendants(root) if node.getRole() == pyatspi.ROLE_PUSH_BUTTON}

    def key(caption, entry, text):
        press(keys[caption])
        wait_for(f"{entry} to read {text!r} after {caption!r}", lambda: text_of(named[entry]) == text)

    def selector(obj, down):
        press(named[obj])
        wait_for(f"{down} down after pressing {obj}", lambda: down_is(down))

    selector("SbnY2Zahyo", "SbnY2Zahyo")
    selector("SbnF1Zahyo", "SbnX1Zahyo")  # F1's own selector never stays down
    key("３", "LblX1Zahyo", " ３")
    wait_for("the announcement of F1's X", lambda: ("object:text-changed:insert", "定点Ｆ１のX座標の入力欄", 0, " ３")
             in [(t, s, d, a) for t, s, d, a in events])
    wait_for("the announcement of the selectors' changes",
             lambda: {(s, d) for t, s, d, _ in events if t == "object:state-changed:checked"}
             >= {("定点Ｆ２のY座標", 1), ("定点Ｆ２のY座標", 0), ("定点Ｆ１のX座標", 0), ("定点Ｆ１のX座標", 1)})

    key("－", "LblX1Zahyo", " －")
    key("３", "LblX1Zahyo", " －３")
    selector("SbnY1Zahyo", "SbnY1Zahyo")
    key("０", "LblY1Zahyo", " ０")
    selector("SbnF2Zahyo", "SbnX2Zahyo")
    key("３", "LblX2Zahyo", " ３")
    selector("SbnY2Zahyo", "SbnY2Zahyo")
    key("０", "LblY2Zahyo", " ０")
    selector("SbnKyori", "SbnKyori")
    key("和＝", "LblKyori", " 和＝")
    key("１", "LblKyori", " 和＝１")
    key("０", "LblKyori", " 和＝１０")
    press(keys["決定"])
    wait_for("every selector up after 決定", lambda: down_is(None))

    # --- the text strip after a click on the drawing area --------------------------
    plane = nodes["座標平面"][0]
    # The first paint after 決定 can still be on its way; a click before the
    # conditions are drawn tests nothing, so click again until the strip speaks.
    x, y, _, _ = plane.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    def clicked_and_told():
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + 330), str(y + 198), "click", "1"],
                       check=True, timeout=5)
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            pump()
            if "点Ｐ (0.00 , 4.00)" in plane.description:
                return True
            time.sleep(0.05)
        return False
    wait_for("the point in the drawing area's description", clicked_and_told, 10)
    told = plane.description
    subprocess.run(["import", "-window", "root", os.path.join(OUT, "strip.png")], check=False, timeout=20)
    if "距離の和＝10.00 誤差＝0.00" not in told:
        fail(f"the drawing area's description is {told!r}")
    wait_for("the announcement of the strip", lambda: any(
        t == "object:property-change:accessible-description" and s == "座標平面" for t, s, _, _ in events))

    # --- quitting -------------------------------------------------------------------
    press(keys["終わる"])
    try:
        status = app.wait(timeout=5)
    except subprocess.TimeoutExpired:
        fail("the program did not end within 5 seconds of 終わる")
    if status != 0:
        fail(f"the program ended with status {status}")
    print(f"atspi: ok ({len(events)} announcements heard)")


if __name__ == "__main__":
    main()
