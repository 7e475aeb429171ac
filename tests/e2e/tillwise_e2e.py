"""Drives the real tillwise binary against the real tillwise-server the way a person would: through
the accessibility tree (AT-SPI) for finding things, and pointer clicks and typing through xdotool.

Needs an X display (Xvfb), a D-Bus session and the accessibility bus: scripts/test provides all
three. Without a display every journey is skipped.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77
BUILD_BIN = os.environ.get("TILLWISE_BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
SHOTS = os.environ.get("TILLWISE_SHOTS_DIR")


def require_display():
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("SKIP: needs an X display and a D-Bus session (scripts/test provides them)")
        sys.exit(SKIP)


class Server:
    """A reference server with the demo shop on a free loopback port, over plain HTTP."""

    contact = "9876543210"
    password = "e2e-pw-123"

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tillwise-e2e-server-")
        env = dict(os.environ, TILLWISE_DEMO_CONTACT=self.contact, TILLWISE_DEMO_PASSWORD=self.password)
        self.proc = subprocess.Popen(
            [os.path.join(BUILD_BIN, "tillwise-server"), "--db", os.path.join(self.dir, "shop.sqlite"),
             "--demo", "--plain-http", "--listen", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=open(os.path.join(self.dir, "server.log"), "w"), env=env, text=True)
        first = self.proc.stdout.readline().strip()
        if not first.startswith("listening on "):
            raise RuntimeError("server did not start: " + first)
        self.base_url = first[len("listening on "):]

    def post(self, path, body):
        request = urllib.request.Request(self.base_url + path, data=json.dumps(body).encode(),
                                         headers={"Content-type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return json.loads(answer.read())
        except urllib.error.HTTPError as error:
            return json.loads(error.read())

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.dir, ignore_errors=True)


class App:
    """One run of the client with its own HOME (preferences) and the session's keyring."""

    def __init__(self, server, home, width=1000, height=600, platform=None):
        env = dict(os.environ, HOME=home, TILLWISE_BASE_URL=server.base_url,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        env.pop("TILLWISE_CA_FILE", None)
        if platform:
            env["TILLWISE_PLATFORM"] = platform
        self.proc = subprocess.Popen([os.path.join(BUILD_BIN, "tillwise")], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.app = None
        deadline = time.time() + 20
        import pyatspi
        self.pyatspi = pyatspi
        while time.time() < deadline and self.app is None:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == "Tillwise" and child.get_process_id() == self.proc.pid:
                    self.app = child
            time.sleep(0.2)
        if self.app is None:
            raise RuntimeError("the window never appeared on the accessibility bus")

    def _walk(self, node, depth=0):
        if node is None or depth > 60:
            return
        yield node
        for i in range(node.childCount):
            yield from self._walk(node.getChildAtIndex(i), depth + 1)

    def find(self, name=None, role=None, timeout=15, showing=True):
        """The first object with that accessible name (and role name), waiting for it to show."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for node in self._walk(self.app):
                try:
                    if name is not None and node.name != name:
                        continue
                    if role is not None and node.getRoleName() != role:
                        continue
                    if showing and not node.getState().contains(self.pyatspi.STATE_SHOWING):
                        continue
                    return node
                except Exception:
                    continue
            time.sleep(0.2)
        return None

    def texts(self):
        names = []
        for node in self._walk(self.app):
            try:
                if node.name and node.getState().contains(self.pyatspi.STATE_SHOWING):
                    names.append(node.name)
            except Exception:
                pass
        return names

    def wait_gone(self, name, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.find(name, timeout=0.1) is None:
                return True
            time.sleep(0.2)
        return False

    def click(self, node):
        extents = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
        time.sleep(0.3)

    def type_into(self, node, text):
        self.click(node)
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def screenshot(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], check=False)

    def quit(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def sign_in_page(app, timeout=20):
    """The sign-in page's contact field. A key an earlier journey left in the shared test keyring
    opens the dashboard instead; that journey's cashier is signed out first."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        contact = app.find("Contact", timeout=1)
        if contact is not None:
            return contact
        logout = app.find("Logout", timeout=1)
        if logout is not None:
            app.click(logout)
            yes = app.find("Yes", role="push button", timeout=5)
            if yes is not None:
                app.click(yes)
    return None


def check(condition, message):
    if not condition:
        raise AssertionError(message)
