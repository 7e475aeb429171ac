"""A shop owner keeps the catalogue from the till: pages through 66 products (pages 2 to 4 loaded
by scrolling), adds a product with category and unit chosen from the drop-downs, changes it (the
row changes in place) and deletes it with a swipe; then the same for categories."""
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from tillwise_e2e import (App, check, drag, open_from_drawer, press_until,  # noqa: E402
                          run_journey, sign_in)


def seed(server):
    """Enough categories and products for three pages of each."""
    key = server.sign_in_key()
    for i in range(1, 46):
        server.call(key, "POST", "categories",
             {"categoryname": "Shelf %02d" % i, "status": "Active", "description": ""})
    category = server.call(key, "GET", "categories?page=1")[0]["id"]
    unit = server.call(key, "GET", "product-units")[0]["id"]
    for i in range(1, 31):
        server.call(key, "POST", "products",
             {"name": "Stock Item %02d" % i, "price": "10", "sku": "ST%03d" % i, "category": str(category),
              "description": "", "product_hsncode": "", "product_unit": str(unit), "barcode": ""})
    return key


CLIENT_LOG = []


def follow_output(app):
    """Keeps the client's output (one line per request it sent) while it runs."""
    def read():
        for line in app.proc.stdout:
            CLIENT_LOG.append(line.rstrip())
    threading.Thread(target=read, daemon=True).start()


def requests_for(server, target):
    """How often the client sent a GET of `target`."""
    return sum(1 for line in CLIENT_LOG if '"GET" "%s"' % target in line)


def total_of(app, noun):
    for name in app.texts():
        match = re.fullmatch(r"(\d+) " + noun, name)
        if match:
            return int(match.group(1))
    return None


def wait_total(app, noun, expected, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if total_of(app, noun) == expected:
            return True
        time.sleep(0.2)
    return False


def scroll_to_end(app, add_button, times=40):
    # Over the rows, below the header's "Add": the list takes the wheel there.
    extents = add_button.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS)
    x, y = extents.x - 250, extents.y + 220
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    for _ in range(times):
        subprocess.run(["xdotool", "click", "5"], check=True)
        time.sleep(0.03)
    time.sleep(0.6)


def page_through(app, server, target, last_row, pages):
    """Scrolls to the end until the last record shows; each further page is asked for once."""
    row = app.find("Edit " + last_row, timeout=0.5)
    for _ in range(pages * 2):
        if row is not None:
            break
        scroll_to_end(app, app.find("Add", role="push button"))
        row = app.find("Edit " + last_row, timeout=1)
    check(row is not None, "scrolling never reached %s" % last_row)
    for page in range(2, pages + 1):
        seen = requests_for(server, target + "?page=%d" % page)
        check(seen == 1, "page %d of %s was asked for %d times" % (page, target, seen))
    check(requests_for(server, target + "?page=%d" % (pages + 1)) == 0, "a page past the end was asked for")


def swipe_left(app, node):
    """Drags the row from the right end of its name (its "Edit" button takes presses) past its
    left edge: more than the 80 % of the row's width a delete needs, as a finger that means it."""
    extents = node.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS)
    drag(extents.x + extents.width * 75 // 100, extents.y + extents.height // 2,
         max(0, extents.x - extents.width // 5))


def press(app, name):
    """Presses a button through its accessible action: the form's buttons may lie below the fold."""
    node = app.find(name, role="push button", showing=False)
    check(node is not None, "no button %s" % name)
    node.queryAction().doAction(0)
    time.sleep(0.3)


def choose(app, combo_name, item_name):
    app.click(app.find(combo_name, role="combo box"))
    item = app.find(item_name, timeout=5)
    check(item is not None, "the drop-down %s does not offer %s: %s" % (combo_name, item_name, app.texts()))
    app.click(item)


def products(app, server):
    open_from_drawer(app, "Products")
    check(wait_total(app, "Products", 66), "the products header did not read 66: %s" % app.texts())
    app.screenshot("products")
    page_through(app, server, "products", "Stock Item 30", 4)

    check(press_until(app, "Add", "Add Product", role="push button") is not None,
          "the product editor did not open")
    app.type_into(app.find("Product Name"), "Journey Tea")
    choose(app, "Category", "Shelf 01")
    units = server.call(server.key, "GET", "product-units")
    choose(app, "Unit", "%s-%s" % (units[0]["label"], units[0]["short_form"]))
    app.type_into(app.find("Product Price"), "12.345")
    app.type_into(app.find("Product Sku"), "JT-1")
    app.screenshot("product-editor")
    press(app, "Submit")
    check(app.find("Edit Journey Tea", timeout=15) is not None, "the new product is not in the list")
    check(wait_total(app, "Products", 67), "adding did not count the product")
    added = server.call(server.key, "GET", "pos/search/Journey")["items"][0]
    check(added["price"] in ("12.34", "12.340", "12.3400"), "the price filter let %s through" % added["price"])

    check(press_until(app, "Edit Journey Tea", "Edit Product") is not None,
          "the editor did not open in edit mode")
    app.type_into(app.find("Product Name"), "Journey Green Tea")
    press(app, "Submit")
    check(app.find("Edit Journey Green Tea", timeout=15) is not None, "the edit did not show")
    check(app.find("Edit Journey Tea", timeout=0.5) is None, "the edit added a row")
    check(total_of(app, "Products") == 67, "an edit changed the count")

    swipe_left(app, app.find("Journey Green Tea"))
    app.click(app.find("Delete", role="push button", timeout=5))
    check(app.find("Product Journey Green Tea Deleted", timeout=10) is not None,
          "no snack bar for the deleted product: %s" % app.texts())
    check(wait_total(app, "Products", 66), "deleting did not lower the count")
    app.screenshot("products-deleted")


def categories(app, server):
    open_from_drawer(app, "Categories")
    check(wait_total(app, "Categories", 53), "the categories header did not read 53: %s" % app.texts())
    page_through(app, server, "categories", "Shelf 45", 3)
    app.screenshot("categories")

    check(press_until(app, "Add", "Add Category", role="push button") is not None,
          "the category editor did not open")
    app.type_into(app.find("Category Name"), "Journey Spices")
    choose(app, "Status", "Active")
    app.screenshot("category-editor")
    press(app, "Submit")
    check(app.find("Edit Journey Spices", timeout=15) is not None, "the new category is not in the list")
    check(wait_total(app, "Categories", 54), "adding did not count the category")

    check(press_until(app, "Edit Journey Spices", "Edit Category") is not None,
          "the editor did not open in edit mode")
    app.type_into(app.find("Category Name"), "Journey Herbs")
    press(app, "Submit")
    check(app.find("Edit Journey Herbs", timeout=15) is not None, "the edit did not show")
    check(total_of(app, "Categories") == 54, "an edit changed the count")
    shown = [c["categoryname"] for c in server.call(server.key, "GET", "pos")["categories"]]
    check("Journey Herbs" in shown, "the back end does not hold the edit")

    # The sale page's category strip shows the change; the new category is at its far end.
    open_from_drawer(app, "Pos")
    strip = app.find("Categories", role="list", timeout=15)
    check(strip is not None, "the POS page has no category strip")
    extents = strip.queryComponent().getExtents(app.pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2)], check=True)
    herbs = None
    for _ in range(30):
        herbs = app.find("Journey Herbs", timeout=0.5)
        if herbs is not None:
            break
        # A plain mouse wheel turned down.
        subprocess.run(["xdotool", "click", "--repeat", "5", "--delay", "20", "5"], check=True)
    check(herbs is not None, "the category strip does not show the edited category: %s" % app.texts())
    open_from_drawer(app, "Categories")
    check(wait_total(app, "Categories", 54), "the categories list did not open again")

    # Opened afresh, the new category sits on the last page: the search finds it.
    app.type_into(app.find("Search Categories"), "journey")
    check(app.find("Edit Journey Herbs", timeout=15) is not None, "the search did not find the category")
    swipe_left(app, app.find("Journey Herbs"))
    app.click(app.find("Delete", role="push button", timeout=5))
    check(app.find("Category Journey Herbs Deleted", timeout=10) is not None,
          "no snack bar for the deleted category: %s" % app.texts())
    check(wait_total(app, "Categories", 53), "deleting did not lower the count")
    app.click(app.find("Clear search"))
    check(app.find("Edit Shelf 01", timeout=5) is not None, "clearing the search did not bring the list back")


def journey(server, home):
    server.key = seed(server)
    app = App(server, home)
    follow_output(app)
    try:
        sign_in(app, server)
        products(app, server)
        categories(app, server)
    except BaseException:
        app.quit()
        # The client's own account of what it asked and got, for whoever reads the failure.
        print("\n".join(CLIENT_LOG[-60:]))
        raise


if __name__ == "__main__":
    run_journey(journey)
