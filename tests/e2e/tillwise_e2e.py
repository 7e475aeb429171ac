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
             "--demo", "--plain-http", "--listen", os.environ.get("TILLWISE_E2E_LISTEN", "127.0.0.1:0")],
            stdout=subprocess.PIPE, stderr=open(os.path.join(self.dir, "server.log"), "w"), env=env, text=True)
        first = self.proc.stdout.readline().strip()
        if not first.startswith("listening on "):
            raise RuntimeError("server did not start: " + first)
        self.base_url = first[len("listening on "):]

    def sign_in_key(self):
        """An auth key of the demo cashier's own, for seeding through the API."""
        return self.post("auths/login", {"username": self.contact, "password": self.password})["auth_key"]

    def call(self, key, method, path, body=None):
        request = urllib.request.Request(
            self.base_url + path, method=method,
            data=json.dumps(body).encode() if body is not None else None,
            headers={"Content-type": "application/json; charset=utf-8", "Authorization": "Bearer " + key})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read())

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

    running = []

    def __init__(self, server, home, width=1000, height=600, platform=None):
        App.running.append(self)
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


def sign_in_page(app, timeout=40):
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


def sign_in(app, server):
    """From a fresh start to the dashboard, as the demo cashier."""
    contact = sign_in_page(app)
    check(contact is not None, "no sign-in page: %s" % app.texts())
    app.type_into(contact, server.contact)
    app.type_into(app.find("Password"), server.password)
    app.click(app.find("Login", role="push button"))
    check(app.find("Dashboard", timeout=30) is not None, "no dashboard after signing in")


def open_from_drawer(app, entry):
    """Presses the drawer entry (the one that answers the press action)."""
    deadline = time.time() + 20
    while time.time() < deadline:
        for node in app._walk(app.app):
            try:
                if node.name == entry and node.getState().contains(app.pyatspi.STATE_SHOWING):
                    action = node.queryAction()
                    if action.nActions > 0:
                        action.doAction(0)
                        time.sleep(1)
                        return
            except Exception:
                continue
        time.sleep(0.3)
    check(False, "no drawer entry %s" % entry)


def resize(width, height):
    """Moves the client's window to the corner and gives it that size."""
    window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Tillwise Pos$"],
                            capture_output=True, text=True, timeout=20).stdout.split()[0]
    subprocess.run(["xdotool", "windowmove", window, "0", "0"], check=True)
    subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], check=True)
    time.sleep(1.0)


def drag(x0, y, x1, steps=20):
    """A pointer drag along a row, slow enough for a swipe to follow it."""
    subprocess.run(["xdotool", "mousemove", "--sync", str(x0), str(y)], check=True)
    time.sleep(0.2)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    time.sleep(0.1)
    for step in range(1, steps + 1):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x0 + step * (x1 - x0) // steps), str(y)],
                       check=True)
        time.sleep(0.03)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    time.sleep(0.8)


def find_containing(app, part, roles, timeout=10):
    """The first showing object of one of `roles` whose accessible name contains `part`."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for node in app._walk(app.app):
            try:
                if part in (node.name or "") and node.getRoleName() in roles \
                        and node.getState().contains(app.pyatspi.STATE_SHOWING):
                    return node
            except Exception:
                continue
        time.sleep(0.2)
    return None


def run_journey(body):
    """Runs `body(server, home)` against a fresh demo server and preferences, with no cashier
    left signed in by an earlier journey in the shared keyring; every client it started ends."""
    require_display()
    subprocess.run(["secret-tool", "clear", "server", "Tillwise", "user", "auth_key"], check=False)
    server = Server()
    home = tempfile.mkdtemp(prefix="tillwise-e2e-home-")
    try:
        body(server, home)
    finally:
        for app in App.running:
            app.quit()
        App.running.clear()
        server.stop()
        shutil.rmtree(home, ignore_errors=True)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
