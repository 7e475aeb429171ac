"""The sales history: with 48 orders on the server the list shows the first 20 and brings in pages
2 and 3 only as the cashier scrolls to the very end; an invoiced order opens to its totals and its
"Load" does nothing; the search narrows the list to one sale, whose "Load" asks first; the cross
empties the search and asks for nothing more."""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tillwise_e2e import App, check, find_containing, run_journey, sign_in  # noqa: E402

EXTRA_ORDERS = 40
SEEDED_ORDERS = 8


def server_log(server):
    with open(os.path.join(server.dir, "server.log")) as log:
        return log.read()


def pages_asked(server, since):
    """How many sales pages were asked for after the log was `since` characters long (the log
    leaves the query out, so the page numbers are told by what shows)."""
    return len(re.findall(r"GET \S*/orders 200", server_log(server)[since:]))


def wheel_down(app, below, clicks):
    """Turns the mouse wheel over the list, which starts below the `below` node."""
    extents = below.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height + 160)], check=True)
    subprocess.run(["xdotool", "click", "--repeat", str(clicks), "--delay", "20", "5"], check=True)
    time.sleep(0.4)


def journey(server, home):
    key = server.sign_in_key()
    for n in range(EXTRA_ORDERS):
        server.call(key, "POST", "pos/create-order", {"customer_no": "9800%06d" % n, "customer_name": "Walk-in %d" % n})
    total = EXTRA_ORDERS + SEEDED_ORDERS
    newest = server.call(key, "GET", "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=1")
    oldest = server.call(key, "GET", "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=3")
    check(len(oldest) == total - 40, "the server should list %d orders on page 3" % (total - 40))
    first, last = newest[0]["sale_no"], oldest[-1]["sale_no"]
    check(oldest[-1]["status"] == "invoiced", "the oldest demo sale should be invoiced")

    app = App(server, home)
    sign_in(app, server)
    since = len(server_log(server))
    app.click(app.find("Orders"))
    header = app.find("%d Sales Order" % total, timeout=15)
    check(header is not None, "the header did not show the total: %s" % app.texts())
    check(app.find(first, role="push button", timeout=5) is not None, "the newest order is not shown")
    app.screenshot("sales-first-page")
    check(pages_asked(server, since) == 1, "opening asked for %d pages" % pages_asked(server, since))

    # Scrolling to the very end brings in page 2, then page 3, and nothing after it.
    deadline = time.time() + 90
    while time.time() < deadline and app.find(last, role="push button", timeout=0.3) is None:
        wheel_down(app, header, 10)
    oldest_row = app.find(last, role="push button", timeout=5)
    check(oldest_row is not None, "the oldest order never showed: %s" % app.texts())
    wheel_down(app, header, 10)
    check(pages_asked(server, since) == 3, "%d pages asked for" % pages_asked(server, since))

    # The oldest order was billed: opened, it offers "Print " only.
    app.click(oldest_row)
    wheel_down(app, header, 10)
    check(app.find("Subtotal", timeout=5) is not None, "the row did not open to its totals")
    printing = app.find("Print ", role="push button", timeout=5)
    loading = app.find("Load", role="push button", timeout=5)
    check(printing is not None and loading is not None, "the row's buttons are missing: %s" % app.texts())
    # Qt 6.4 reports a disabled Quick button as enabled over AT-SPI, so the rule is checked by
    # what a press does: nothing, on an invoiced order.
    app.click(loading)
    check(app.find("Load this order", timeout=2) is None, "\"Load\" asked to load an invoiced order")
    app.screenshot("sales-invoiced-open")

    # The search narrows the loaded orders to one sale; the cross brings them all back.
    wanted = newest[1]["sale_no"]
    app.type_into(app.find("Search Sales"), wanted)
    check(app.find(wanted, role="push button", timeout=5) is not None, "the sale searched for is not shown")
    # Rows the filter took away can linger on the accessibility bus in Qt 6.4, so which rows
    # remain is left to the unit tests; the screenshot shows it.
    app.screenshot("sales-search")

    # A draft offers "Load", which asks first; "No" changes nothing.
    app.click(app.find(wanted, role="push button"))
    app.click(app.find("Load", role="push button", timeout=5))
    check(app.find("Load this order", timeout=5) is not None, "\"Load\" did not ask before loading a draft")
    app.screenshot("sales-load-dialog")
    app.click(app.find("No", role="push button"))
    check(app.wait_gone("Load this order", timeout=5), "\"No\" did not close the dialog")
    app.click(app.find("Clear search"))
    check(app.find("Search Sales", timeout=5).queryText().characterCount == 0, "the cross did not clear the field")
    check(pages_asked(server, since) == 3, "the search asked for pages again")

    # "Yes" makes the draft the POS page's open order, opened on top of the list.
    app.type_into(app.find("Search Sales"), wanted)
    if app.find("Load", role="push button", timeout=3) is None:  # the row stays open from before
        app.click(app.find(wanted, role="push button", timeout=5))
    app.click(app.find("Load", role="push button", timeout=5))
    check(app.find("Load this order", timeout=5) is not None, "\"Load\" did not ask the second time")
    app.click(app.find("Yes", role="push button"))
    check(app.find("Order panel", timeout=15) is not None, "the POS page did not open: %s" % app.texts())
    check(find_containing(app, wanted, ("label", "static", "text", "panel", "filler"), timeout=10) is not None
          and app.find("Status DRAFT", timeout=10) is not None,
          "the loaded draft is not the open order: %s" % app.texts())
    app.screenshot("sales-draft-loaded")


if __name__ == "__main__":
    run_journey(journey)
