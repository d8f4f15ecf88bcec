#!/usr/bin/python3
"""A screen reader hears the result: the game runs on an X server of its own with its
accessibility bridge on, a real AT-SPI client (pyatspi, as Orca is) listens on the session's
accessibility bus, presses the toolbar's start button through AT-SPI as a blind player's screen
reader would, and must hear the game view's name change to the result when the rotor rests. The
text heard must be the one `wirbelix --result` prints.

Usage (as ctest runs it): dbus-run-session -- python3 result_announcement.py WIRBELIX_BINARY
Exit 0 passed, 1 failed, 77 skipped (no Xvfb or no pyatspi on this machine).
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77


def main() -> int:
    game = sys.argv[1]
    if shutil.which("Xvfb") is None:
        print("SKIP: no Xvfb")
        return SKIP
    try:
        import pyatspi  # noqa: F401
        from gi.repository import GLib
    except ImportError as e:
        print(f"SKIP: {e}")
        return SKIP
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("FAIL: no session bus (run under dbus-run-session)")
        return 1

    home = tempfile.mkdtemp(prefix="wirbelix-a11y-")
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    # Xvfb writes the number and then a line feed; the pipe stays open until both came, since a
    # write into a closed pipe ends the server.
    answer = b""
    while not answer.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        answer += chunk
    os.close(read_fd)
    display = answer.decode().strip()
    if not display or not wait_for_server(display):
        xvfb.kill()
        print("FAIL: Xvfb did not start")
        return 1
    env = dict(os.environ, DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", WIRBELIX_SETTINGS=os.path.join(home, "settings.sqlite"),
               SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=home, HOME=home,
               SPEECHD_ADDRESS="unix_socket:/nonexistent/wirbelix-tests/speechd.sock")
    # Qt finds the accessibility bus through the session bus, as on a desktop.
    proc = subprocess.Popen([game], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    heard = []
    try:
        return listen(pyatspi, GLib, game, env, proc, heard)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


def wait_for_server(display, seconds=10.0):
    """Whether the X server takes connections on its socket within the given time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.connect(f"/tmp/.X11-unix/X{display}")
                return True
            except OSError:
                time.sleep(0.05)
    return False


def find(node, want, depth=0):
    """The first accessible below node for which want(node) holds (depth-first, bounded)."""
    if node is None or depth > 12:
        return None
    try:
        if want(node):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), want, depth + 1)
            if found is not None:
                return found
    except Exception:  # an object that went away while we looked
        return None
    return None


def listen(pyatspi, GLib, game, env, proc, heard) -> int:
    registry = pyatspi.Registry
    state = {"pressed": False, "failed": None}

    def on_name(event):
        name = event.source.name if event.source else ""
        if event.source and event.source.getRoleName() != "push button":
            heard.append(name)
        if name.startswith("Wirbelix, "):
            registry.stop()

    def app():
        desktop = registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name and "wirbelix" in a.name.lower():
                return a
        return None

    def press_start():
        if proc.poll() is not None:
            state["failed"] = f"the game ended: {proc.stderr.read()}"
            registry.stop()
            return False
        a = app()
        button = find(a, lambda n: n.getRoleName() == "push button" and n.name in ("Starte", "Starten")) if a else None
        if button is None:
            return True  # not there yet: look again
        view = find(a, lambda n: (n.name or "").startswith("Wirbelix") and n.getRoleName() != "frame")
        if view is None:
            state["failed"] = "the game view has no accessible named Wirbelix"
            registry.stop()
            return False
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)
        state["pressed"] = True
        return False

    def give_up():
        state["failed"] = state["failed"] or ("nothing announced within 60 s" if state["pressed"]
                                              else "the start button never appeared on the accessibility bus")
        registry.stop()
        return False

    registry.registerEventListener(on_name, "object:property-change:accessible-name")
    GLib.timeout_add(300, press_start)
    GLib.timeout_add_seconds(60, give_up)
    registry.start()
    registry.deregisterEventListener(on_name, "object:property-change:accessible-name")

    announced = [h for h in heard if h.startswith("Wirbelix, ")]
    if not announced:
        print(f"FAIL: {state['failed']}; heard {heard}")
        return 1
    result = announced[0][len("Wirbelix, "):]
    printed = subprocess.run([game, "--result"], env=env, capture_output=True, text=True, timeout=30)
    print(f"announced: {result!r}; --result printed: {printed.stdout.strip()!r}")
    if not result.startswith("Start: ") or printed.stdout.strip() != result:
        print("FAIL: the announcement is not the game's result")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
