"""A bill paid in cash and UPI with change: on the bill page the cash row pays the whole total at
first; adding UPI and typing its part leaves cash the rest, a quick amount hands over ₹500 and the
change due shows in large type; the bill is confirmed and the invoice the server stored names both
tenders and the change, to the paisa."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tillwise_e2e import App, check, press_until, run_journey, sign_in  # noqa: E402
from journey_sale import scroll_bill, shown_sale_no, start_order, tap_tile  # noqa: E402


def journey(server, home):
    app = App(server, home)
    sign_in(app, server)
    check(press_until(app, "Pos", "Order panel") is not None, "/pos did not open")
    start_order(app)
    for name in ("Masala Chai 250g", "Masala Chai 250g", "Cola 750ml"):
        tap_tile(app, name)
    check(app.find("Subtotal 335.00", timeout=15) is not None,
          "the lines did not reach the order: %s" % [t for t in app.texts() if "Subtotal" in t])
    sale_no = shown_sale_no(app)

    app.click(app.find("Generate Bill  ", role="push button"))
    check(app.find("Confirm Order  ", role="push button", timeout=15) is not None,
          "the bill page did not open: %s" % app.texts())
    scroll_bill(app)
    check(app.find("Paid in full", timeout=10) is not None, "cash does not pay the total at first")
    check(app.find("Change due 0.00") is not None, "no change due shown: %s" % app.texts())

    app.click(app.find("Add UPI", role="push button"))
    app.type_into(app.find("UPI amount", timeout=10), "235")
    app.type_into(app.find("UPI reference"), "412345678901")
    scroll_bill(app, 5)
    app.click(app.find("Cash 500.00", role="push button", timeout=10))
    check(app.find("Change due 400.00", timeout=10) is not None,
          "no change for 500 on a cash part of 100: %s" % app.texts())
    check(app.find("Paid in full") is not None, "the tenders do not pay the total")
    app.screenshot("tenders-change-due")

    app.click(app.find("Confirm Order  ", role="push button"))
    check(app.find("Confirm this order", timeout=10) is not None, "no confirm dialog")
    app.click(app.find("Yes", role="push button"))
    scroll_bill(app, -30)
    check(app.find("Status INVOICED", timeout=15) is not None,
          "the bill was not generated: %s" % app.texts())
    app.screenshot("tenders-invoiced")

    invoice = server.call(server.sign_in_key(), "GET", "pos/invoice?saleno=" + sale_no)
    check(invoice["pay"] == "split", "not a split bill: %s" % invoice["pay"])
    check(invoice["tenders"] == [
        {"type": "cash", "amount": "100.00", "tendered": "500.00", "change": "400.00"},
        {"type": "upi", "amount": "235.00", "ref": "412345678901"}],
        "the stored tenders differ: %s" % invoice["tenders"])
    check(invoice["totals"]["total"] == "335.00", "the invoice total differs")
    app.quit()


if __name__ == "__main__":
    run_journey(journey)
