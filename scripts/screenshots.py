"""Takes screenshots of the real program for the README and for people to look over: the waiting
screen, the sign-in page and the dashboard, in one platform look and one window size per run.
Signs in against the reference server through the end-to-end harness (AT-SPI and xdotool).

Run through scripts/screenshots, which gives it a display, a D-Bus session and a keyring.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from tillwise_e2e import App, Server, check  # noqa: E402


def window_of(pid):
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid),
                            "--name", "^Tillwise Pos$"], capture_output=True, text=True, timeout=30)
    return found.stdout.split()[0]


def shoot(window, path):
    subprocess.run(["import", "-window", window, path], check=True)
    print(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--look", default="linux", choices=["linux", "windows", "android"])
    parser.add_argument("--size", default="1280x800")
    parser.add_argument("--out", required=True)
    parser.add_argument("--pages", default="waiting,sign-in,dashboard")
    parser.add_argument("--prefix", default="")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    pages = args.pages.split(",")
    os.makedirs(args.out, exist_ok=True)

    def name(page):
        return os.path.join(args.out, args.prefix + page + ".png")

    server = Server()
    home = tempfile.mkdtemp(prefix="tillwise-shots-")
    app = None
    try:
        app = App(server, home, platform=args.look)
        window = window_of(app.proc.pid)
        subprocess.run(["xdotool", "windowmove", window, "0", "0",
                        "windowsize", window, str(width), str(height)], check=True)
        if "waiting" in pages:
            time.sleep(0.6)
            shoot(window, name("waiting"))
        contact = app.find("Contact", timeout=20)
        check(contact is not None, "no sign-in page")
        time.sleep(2.3)  # the logo's bounce ends
        if "sign-in" in pages:
            shoot(window, name("sign-in"))
        app.type_into(contact, server.contact)
        app.type_into(app.find("Password"), server.password)
        app.click(app.find("Login", role="push button"))
        check(app.find("Dashboard", timeout=15) is not None, "no dashboard after signing in")
        time.sleep(1.0)  # the page has slid in
        if "dashboard" in pages:
            shoot(window, name("dashboard"))
    finally:
        if app:
            app.quit()
        server.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
