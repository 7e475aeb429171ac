"""Takes screenshots of the real program for the README and for people to look over: the waiting
screen, the sign-in page, the dashboard, and with --pages also the POS page with an open order
(its catalogue and bill, and the bill split over cash and UPI with change where the back end takes
tenders), the sales list and the catalogue lists, in one platform look and one
window size per run; --more-categories gives the categories list more than one page.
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
from tillwise_e2e import App, Server, check, drag, open_from_drawer  # noqa: E402


def window_of(pid):
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid),
                            "--name", "^Tillwise Pos$"], capture_output=True, text=True, timeout=30)
    return found.stdout.split()[0]


def shoot(window, path):
    subprocess.run(["import", "-window", window, path], check=True)
    print(path)


def go(app, entry):
    """Opens a drawer entry, through the menu button where the drawer slides in."""
    menu = app.find("Open navigation menu", timeout=1)
    if menu is not None:
        app.click(menu)
        time.sleep(0.6)
    open_from_drawer(app, entry)
    time.sleep(1.0)


def seed_order(server):
    """A draft with three lines, made through the API as another till would."""
    key = server.sign_in_key()
    server.call(key, "POST", "pos/create-order", {"customer_no": "9876502345", "customer_name": "Ravi Kumar"})
    sale_no = server.call(key, "GET", "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=1")[0]["sale_no"]
    for name, times in (("Masala", 2), ("Filter", 1), ("Mango", 3)):
        item = server.call(key, "GET", "pos/search/" + name)["items"][0]["config_product_id"]
        for _ in range(times):
            server.call(key, "POST", "pos/add-items-list", {"saleNo": sale_no, "itemId": str(item)})
    return sale_no


def swipe(app, node, dx):
    e = node.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS)
    x0 = e.x + e.width // 2 - dx // 2
    drag(x0, e.y + e.height // 2, x0 + dx, steps=12)


def sale_pages(app, server, width, shoot_page):
    """The POS page with the seeded draft loaded from the sales list, then its other panes."""
    sale_no = seed_order(server)
    go(app, "Orders")
    app.click(app.find(sale_no, role="push button", timeout=15))
    app.click(app.find("Load", role="push button", timeout=5))
    app.click(app.find("Yes", role="push button", timeout=5))
    panel = app.find("Order panel", timeout=15)
    check(panel is not None, "the POS page did not open")
    time.sleep(1.5)
    shoot_page("pos")
    if app.find("Catalogue", timeout=1) is None:  # the swipe view
        swipe(app, panel, width * 2 // 3)
        time.sleep(0.8)
        shoot_page("pos-catalogue")
        swipe(app, app.find("Catalogue"), -(width * 2 // 3))
        swipe(app, app.find("Order panel", timeout=10), -(width * 2 // 3))
        time.sleep(0.8)
        shoot_page("pos-bill")
    else:
        app.click(app.find("Generate Bill  ", role="push button"))
        check(app.find("Confirm Order  ", role="push button", timeout=15) is not None, "no bill page")
        time.sleep(1.0)
        shoot_page("pos-bill")
    tender_split(app, shoot_page)


def tender_split(app, shoot_page):
    """With a back end that takes tenders: UPI pays 100, cash the rest with 1000 handed over,
    and the change due shows."""
    confirm = app.find("Confirm Order  ", role="push button", timeout=5)
    e = confirm.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS) if confirm else None
    if e is None or app.find("Add UPI", role="push button", timeout=2, showing=False) is None:
        return
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y - 150)], check=True)
    for _ in range(15):  # the tender rows stand below the bill's figures
        subprocess.run(["xdotool", "click", "5"], check=True)
    time.sleep(0.6)
    app.click(app.find("Add UPI", role="push button"))
    time.sleep(0.6)
    for _ in range(15):
        subprocess.run(["xdotool", "click", "5"], check=True)
    time.sleep(0.6)
    app.type_into(app.find("UPI amount", timeout=5, showing=False), "100")
    app.type_into(app.find("Cash handed over", timeout=5, showing=False), "1000")
    time.sleep(0.8)
    shoot_page("pos-bill-tenders")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--look", default="linux", choices=["linux", "windows", "android"])
    parser.add_argument("--size", default="1280x800")
    parser.add_argument("--out", required=True)
    parser.add_argument("--pages", default="waiting,sign-in,dashboard")
    parser.add_argument("--prefix", default="")
    parser.add_argument("--more-categories", type=int, default=0,
                        help="adds this many categories to the demo shop first")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    pages = args.pages.split(",")
    os.makedirs(args.out, exist_ok=True)

    def name(page):
        return os.path.join(args.out, args.prefix + page + ".png")

    server = Server()
    if args.more_categories:
        key = server.sign_in_key()
        for i in range(1, args.more_categories + 1):
            server.call(key, "POST", "categories",
                        {"categoryname": "Shelf %02d" % i, "status": "Active", "description": ""})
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
        if "pos" in pages:
            sale_pages(app, server, width, lambda page: shoot(window, name(page)))
        for page, entry, editor in (("orders", "Orders", None), ("products", "Products", "Add Product"),
                                    ("categories", "Categories", "Add Category")):
            if page in pages:
                go(app, entry)
                time.sleep(1.0)
                shoot(window, name(page))
                if page == "categories" and args.more_categories:
                    # The end of the list: the rows of the second page.
                    subprocess.run(["xdotool", "mousemove", str(width * 2 // 3), str(height // 2)],
                                   check=True)
                    for _ in range(30):
                        subprocess.run(["xdotool", "click", "5"], check=True)
                    time.sleep(1.0)
                    shoot(window, name(page + "-end"))
                if editor:
                    app.click(app.find("Add", role="push button"))
                    check(app.find(editor, timeout=10) is not None, "no editor: " + editor)
                    time.sleep(1.0)
                    shoot(window, name(page + "-editor"))
                    app.click(app.find("Back", role="push button"))
                    time.sleep(1.0)
    finally:
        if app:
            app.quit()
        server.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
