"""Barcodes and keys at the counter, at 1000 x 600: F2 starts an order; a demo product's EAN-13
typed by xdotool 5 ms a key with Enter (as a USB scanner does) adds it, even while the search box
has the focus and keeps its text; an unknown code says so; a code typed slowly into "Barcode" adds
another product; F1 lists the keys; F9 opens the bill and F10 asks to confirm it; "Yes" invoices."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from journey_sale import CUSTOMER_CONTACT, CUSTOMER_NAME  # noqa: E402
from tillwise_e2e import App, check, find_containing, press_until, run_journey, sign_in  # noqa: E402

UNKNOWN_CODE = "4006381333931"


def demo_barcode(serial):
    """The demo shop numbers its products' EAN-13 codes 8901234 + a five-digit serial."""
    stem = "8901234%05d" % serial
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(stem))
    return stem + str((10 - total % 10) % 10)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True)
    time.sleep(0.3)


def scan(code):
    """What a keyboard-wedge scanner sends: the code 5 ms a key, then Enter."""
    subprocess.run(["xdotool", "type", "--delay", "5", code + "\n"], check=True)


def field_text(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def start_order_with_f2(app):
    keys("F2")
    field = app.find("Contact Number", role="text", timeout=10)
    check(field is not None, "F2 did not open the new-order sheet: %s" % app.texts())
    app.type_into(field, CUSTOMER_CONTACT[:6])
    suggestion = find_containing(app, CUSTOMER_NAME, ("list item", "menu item", "push button"))
    check(suggestion is not None, "no suggestion for %s: %s" % (CUSTOMER_CONTACT, app.texts()))
    app.click(suggestion)
    app.click(app.find("Submit", role="push button"))
    check(app.find("Status DRAFT", timeout=15) is not None,
          "the order was not created: %s" % app.texts())


def journey(server, home):
    app = App(server, home)
    sign_in(app, server)
    check(press_until(app, "Pos", "Order panel") is not None, "/pos did not open")

    # No order yet: a scan is refused and sends nothing.
    scan(demo_barcode(1))
    check(app.find("Item cannot be added", timeout=5) is not None,
          "a scan without an order was not refused: %s" % app.texts())

    start_order_with_f2(app)

    # A scan while the search box has the focus: the product is added, the box keeps its text.
    search = app.find("Search The Items", role="text")
    check(search is not None, "no search box")
    app.click(search)
    subprocess.run(["xdotool", "type", "--delay", "150", "tea"], check=True)
    time.sleep(0.5)
    scan(demo_barcode(1))
    check(app.find("Increase Masala Chai 250g", timeout=15) is not None,
          "the scanned product did not become a line: %s" % app.texts())
    check(app.find("Item Added", timeout=5) is not None, "no toast for the scan")
    check(field_text(search) == "tea", "the search box now holds %r" % field_text(search))
    app.screenshot("barcode-scanned")

    scan(UNKNOWN_CODE)
    check(app.find("No product with barcode " + UNKNOWN_CODE, timeout=10) is not None,
          "an unknown code did not say so: %s" % app.texts())

    # Typed by hand into "Barcode", with Enter: F3 gives that field the focus.
    keys("F3")
    barcode = app.find("Barcode", role="text")
    check(barcode is not None, "no barcode field")
    subprocess.run(["xdotool", "type", "--delay", "120", demo_barcode(2)], check=True)
    time.sleep(0.3)
    keys("Return")
    check(app.find("Increase Filter Coffee 200g", timeout=15) is not None,
          "the typed barcode did not add its product: %s" % app.texts())
    check(field_text(barcode) == "", "the barcode field was not cleared")
    check(app.find("Subtotal 325.00", timeout=15) is not None,
          "the lines' total is not the two products': %s"
          % [t for t in app.texts() if "Subtotal" in t])

    keys("F1")
    check(app.find("Keyboard shortcuts", timeout=10) is not None, "F1 showed no keys")
    app.screenshot("barcode-keys")
    keys("Escape")
    check(app.wait_gone("Keyboard shortcuts"), "Esc did not close the list of keys")

    keys("F9")
    check(app.find("Confirm Order  ", role="push button", timeout=15) is not None,
          "F9 did not open the bill: %s" % app.texts())
    keys("F10")
    check(app.find("Confirm this order", timeout=10) is not None, "F10 did not ask to confirm")
    app.click(app.find("Yes", role="push button"))
    check(app.find("Status INVOICED", timeout=15) is not None,
          "the bill was not generated: %s" % app.texts())
    app.screenshot("barcode-invoiced")

    # Back on the POS page the order is billed: a scan is refused.
    app.click(app.find("Back", role="push button"))
    check(app.wait_gone("Confirm Order  ") and app.find("Order panel", timeout=15) is not None,
          "no way back to the POS page")
    scan(demo_barcode(3))
    check(app.find("Item cannot be added", timeout=5) is not None,
          "a scan on a billed order was not refused")
    check(app.find("Increase Green Tea 25 bags", timeout=1) is None,
          "a billed order took a line")


if __name__ == "__main__":
    run_journey(journey)
