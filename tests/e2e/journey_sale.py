"""A sale at the counter: the POS page at 1000 x 600 shows drawer, catalogue and order panel; an
order is started for a customer picked from the suggestions, products are added by tapping their
tiles, a line is increased, decreased and removed (removing asks first), the bill gets 10 % and
is paid by card and confirmed: the order is invoiced, its buttons turn off and "Print " turns on. A
second order is then cancelled. Last, the Android look at 700 and 400 wide opens the swipe view on
the order panel, with the catalogue and the bill one swipe away."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from tillwise_e2e import (App, check, drag, find_containing, press_until, resize,  # noqa: E402
                          run_journey, sign_in)

CUSTOMER_CONTACT = "9876502345"
CUSTOMER_NAME = "Ravi Kumar"


def swipe(app, node, dx):
    """A horizontal drag across the middle of `node`."""
    e = node.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS)
    x0 = e.x + e.width // 2 - dx // 2
    drag(x0, e.y + e.height // 2, x0 + dx, steps=12)


def start_order(app):
    field = press_until(app, "New Order  ", "Contact Number", role="push button", shows_role="text")
    check(field is not None, "the new-order sheet did not open: %s" % app.texts())
    app.type_into(field, CUSTOMER_CONTACT[:6])
    suggestion = find_containing(app, CUSTOMER_NAME, ("list item", "menu item", "push button"))
    app.screenshot("sale-new-order-sheet")
    check(suggestion is not None, "no suggestion for %s: %s" % (CUSTOMER_CONTACT, app.texts()))
    app.click(suggestion)
    app.click(app.find("Submit", role="push button"))
    check(app.find("Status DRAFT", timeout=15) is not None,
          "the order was not created: %s" % app.texts())
    check(app.find("Customer " + CUSTOMER_NAME) is not None, "the customer is not shown")


def tap_tile(app, name):
    tile = app.find(name, role="push button", timeout=15)
    check(tile is not None, "no tile %s: %s" % (name, app.texts()))
    app.click(tile)


def shown_sale_no(app):
    """The open order's sale number as the order panel shows it."""
    sale_no = None
    for text in app.texts():
        if text.startswith("Order ") and text != "Order panel":
            sale_no = text[len("Order "):].strip()
    check(sale_no, "no sale number shown: %s" % app.texts())
    return sale_no


def scroll_bill(app, clicks=15):
    """Turns the wheel over the bill, which scrolls above its pinned action row: down, or up for
    a negative number of clicks."""
    e = app.find("Confirm Order  ", role="push button").queryComponent().getExtents(
        app.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y - 150)], check=True)
    for _ in range(abs(clicks)):
        subprocess.run(["xdotool", "click", "5" if clicks > 0 else "4"], check=True)
    time.sleep(0.6)


def pay_by_card(app):
    """The whole bill by card: the pay-type button, or with a back end that takes tenders a card
    tender in place of the cash one."""
    card = app.find("Card", role="push button", timeout=2)
    if card is not None:
        app.click(card)
        return
    scroll_bill(app)
    app.click(app.find("Add Card", role="push button"))
    app.click(app.find("Remove Cash", role="push button", timeout=10))
    check(app.find("Paid in full", timeout=10) is not None and app.find("Card amount") is not None,
          "card does not pay the bill: %s" % app.texts())
    scroll_bill(app, -30)


def journey(server, home):
    app = App(server, home)
    sign_in(app, server)
    check(press_until(app, "Pos", "Order panel") is not None, "/pos did not open")
    check(app.find("Catalogue", timeout=10) is not None, "no catalogue pane beside the order")
    check(app.find("Logout") is not None, "no drawer column at 1000 wide")
    check(app.find("Open navigation menu", timeout=0.5) is None, "a slide-in drawer at 1000 wide")

    start_order(app)
    tap_tile(app, "Masala Chai 250g")
    check(app.find("Masala Chai 250g", role="table row", timeout=15) is not None
          or app.find("Increase Masala Chai 250g", timeout=15) is not None,
          "the tapped product did not become a line")
    tap_tile(app, "Filter Coffee 200g")
    check(app.find("Increase Filter Coffee 200g", timeout=15) is not None, "second line missing")
    app.screenshot("sale-lines")

    app.click(app.find("Increase Masala Chai 250g"))
    check(app.find("Subtotal 470.00", timeout=15) is not None,
          "plus did not reach the order: %s" % [t for t in app.texts() if "Subtotal" in t])
    app.click(app.find("Decrease Masala Chai 250g"))
    check(app.find("Subtotal 325.00", timeout=15) is not None, "minus did not reach the order")
    app.click(app.find("Remove Filter Coffee 200g"))
    check(app.find("Remove this Item", timeout=10) is not None, "removing did not ask first")
    app.click(app.find("Yes", role="push button"))
    check(app.wait_gone("Increase Filter Coffee 200g"), "the removed line stayed")
    check(app.find("Subtotal 145.00", timeout=15) is not None, "the total did not follow")

    app.click(app.find("Generate Bill  ", role="push button"))
    check(app.find("Confirm Order  ", role="push button", timeout=15) is not None,
          "the bill page did not open: %s" % app.texts())
    app.click(app.find("10%", role="push button"))
    check(app.find("Discount(%) 14.50") is not None and app.find("Total 130.50") is not None,
          "10 %% not applied: %s" % [t for t in app.texts() if "Total" in t or "Disc" in t])
    pay_by_card(app)
    app.click(app.find("Confirm Order  ", role="push button"))
    check(app.find("Confirm this order", timeout=10) is not None, "no confirm dialog")
    app.click(app.find("Yes", role="push button"))
    check(app.find("Status INVOICED", timeout=15) is not None,
          "the bill was not generated: %s" % app.texts())
    app.screenshot("sale-invoiced")
    # Qt 6.4 does not tell AT-SPI that a button is disabled, so the journey presses them: the
    # figures and the dialogs must not move.
    app.click(app.find("20%", role="push button"))
    check(app.find("Add UPI", timeout=0.5) is None and app.find("Upi", timeout=0.5) is None,
          "a billed order offered another pay type")
    app.click(app.find("Confirm Order  ", role="push button"))
    time.sleep(1.0)
    check(app.find("Discount(%) 14.50") is not None, "the discount changed after the bill")
    check(app.find("Confirm this order", timeout=0.5) is None, "a billed order offered a bill")
    app.screenshot("sale-invoiced")

    app.click(app.find("Back", role="push button"))
    check(app.wait_gone("Confirm Order  ") and app.find("Order panel", timeout=15) is not None,
          "no way back to the POS page")
    time.sleep(0.6)  # the bill page slides away
    start_order(app)
    tap_tile(app, "Masala Chai 250g")
    check(app.find("Increase Masala Chai 250g", timeout=15) is not None, "no line on order 2")
    app.click(app.find("Cancel Order  ", role="push button"))
    check(app.find("Cancel this order", timeout=10) is not None, "no cancel dialog")
    app.click(app.find("Yes", role="push button"))
    check(app.find("Status CANCELLED", timeout=15) is not None, "the order was not cancelled")
    app.screenshot("sale-cancelled")
    resize(1400, 900)
    app.screenshot("sale-1400")
    app.quit()

    # Narrow windows: the Android look has no minimum window size.
    for width, height in ((700, 600), (400, 700)):
        app = App(server, home, platform="android")
        check(app.find("Dashboard", timeout=20) is not None, "no dashboard on restart")
        resize(width, height)
        app.click(app.find("Open navigation menu", timeout=10))
        app.click(app.find("Pos", timeout=10))
        panel = app.find("Order panel", timeout=15)
        check(panel is not None, "at %d wide the swipe view did not open on the order" % width)
        check(app.find("Barcode/QrCode Scan", timeout=5) is not None, "no scan button")
        app.screenshot("sale-phone-%d" % width)
        swipe(app, panel, width * 2 // 3)
        check(app.find("Catalogue", timeout=10) is not None,
              "the catalogue is not one swipe right of the order at %d" % width)
        app.screenshot("sale-phone-%d-catalogue" % width)
        swipe(app, app.find("Catalogue"), -(width * 2 // 3))
        panel = app.find("Order panel", timeout=10)
        app.screenshot("sale-phone-%d-back" % width)
        check(panel is not None, "back to the order panel")
        swipe(app, panel, -(width * 2 // 3))
        heading = app.find("No order is found", timeout=10)  # a fresh run has no order
        app.screenshot("sale-phone-%d-bill" % width)
        check(heading is not None, "the bill is not one swipe left of the order at %d: %s"
              % (width, app.texts()))
        app.quit()


if __name__ == "__main__":
    run_journey(journey)
