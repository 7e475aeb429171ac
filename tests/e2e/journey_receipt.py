"""Receipts at the counter: the printer page points the till at a network thermal printer (a
small listener on loopback standing in for one) and prints a test page; a sale is billed and
"Print " sends that sale's GST invoice (the reference server issues them), which the printer
receives with the shop, the sale's number, its HSN and total and a cut. With the printer switched
off, "Print " says "Receipt not printed: ..." with "Try again", and the order stays invoiced; once
it is back, "Try again" prints. Last, the sale's row in the sales list prints it again, marked
"DUPLICATE"."""
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from tillwise_e2e import App, check, open_from_drawer, run_journey, sign_in  # noqa: E402
from journey_sale import shown_sale_no, start_order, tap_tile  # noqa: E402

RECORD = os.environ.get("TILLWISE_RECEIPT_BYTES")  # where to keep the receipt's bytes, if set


class FixturePrinter:
    """Takes raw ESC/POS bytes on a loopback port and keeps each connection's bytes."""

    def __init__(self):
        self.jobs = []
        self.port = None
        self.sock = None
        self._lock = threading.Lock()
        first, last = 0, 0
        ports = os.environ.get("TILLWISE_FIXTURE_PORTS", "")
        if "-" in ports:
            first, last = (int(p) for p in ports.split("-", 1))
        for port in (range(first, last + 1) if first else [0]):
            try:
                self._listen(port)
                break
            except OSError:
                continue
        check(self.sock is not None, "the fixture printer found no free port")

    def _listen(self, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        sock.listen(5)
        self.sock, self.port = sock, sock.getsockname()[1]
        threading.Thread(target=self._serve, args=(sock,), daemon=True).start()

    def _serve(self, sock):
        while True:
            try:
                conn, _ = sock.accept()
            except OSError:
                return
            data = b""
            with conn:
                conn.settimeout(15)
                while True:
                    try:
                        chunk = conn.recv(65536)
                    except OSError:
                        break
                    if not chunk:
                        break
                    data += chunk
            with self._lock:
                self.jobs.append(data)

    def stop(self):
        # shutdown() wakes the thread waiting in accept(); close() alone leaves it listening.
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.sock = None

    def start(self):
        self._listen(self.port)

    def wait_for(self, count, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            with self._lock:
                if len(self.jobs) >= count:
                    return self.jobs[count - 1]
            time.sleep(0.2)
        return None


def printed_text(data):
    """The printable characters of ESC/POS bytes, commands and their arguments left out."""
    out, i = [], 0
    lengths = {b"\x1b@": 2, b"\x1bt": 3, b"\x1ba": 3, b"\x1bE": 3, b"\x1b!": 3, b"\x1bd": 3,
               b"\x1bp": 5, b"\x1d!": 3, b"\x1dV": 3}
    while i < len(data):
        skip = lengths.get(data[i:i + 2])
        if skip:
            i += skip
            continue
        out.append(chr(data[i]))
        i += 1
    return "".join(out)


def fill(app, name, text):
    """Types into a field until it holds `text`: a page still sliding in may lose the first keys."""
    for _ in range(3):
        field = app.find(name, role="text", timeout=10)
        check(field is not None, "no field %s: %s" % (name, app.texts()))
        app.type_into(field, text)
        time.sleep(0.3)
        try:
            held = field.queryText().getText(0, -1)
        except Exception:
            held = None
        if held == text:
            return
    check(False, "the field %s does not take %r" % (name, text))


def journey(server, home, printer):
    app = App(server, home)
    sign_in(app, server)

    # The printer page, from the drawer.
    open_from_drawer(app, "Printer")
    check(app.find("Printer kind", timeout=15) is not None, "/printer did not open")
    fill(app, "Printer address", "127.0.0.1")
    fill(app, "Port", str(printer.port))
    fill(app, "Shop name", "Green Leaf Stores")
    app.screenshot("receipt-printer-page")
    app.click(app.find("Print test page", role="push button"))
    test_page = printer.wait_for(1)
    check(test_page is not None, "the test page never reached the printer: %s" % app.texts())
    check("Printer test page" in printed_text(test_page), "that was not the test page")

    # A sale, billed, then printed.
    open_from_drawer(app, "Pos")
    check(app.find("Order panel", timeout=15) is not None, "/pos did not open")
    start_order(app)
    tap_tile(app, "Masala Chai 250g")
    check(app.find("Subtotal 145.00", timeout=15) is not None, "the line did not reach the order")
    sale_no = shown_sale_no(app)
    app.click(app.find("Generate Bill  ", role="push button"))
    check(app.find("Confirm Order  ", role="push button", timeout=15) is not None,
          "the bill page did not open")
    app.click(app.find("Confirm Order  ", role="push button"))
    check(app.find("Confirm this order", timeout=10) is not None, "no confirm dialog")
    app.click(app.find("Yes", role="push button"))
    check(app.find("Status INVOICED", timeout=15) is not None, "the bill was not generated")

    app.click(app.find("Print ", role="push button"))
    receipt = printer.wait_for(2)
    check(receipt is not None, "the receipt never reached the printer: %s" % app.texts())
    text = printed_text(receipt)
    check(sale_no in text, "the receipt is not for %s:\n%s" % (sale_no, text))
    check("Rs.145.00" in text and "TOTAL" in text, "the total is missing:\n%s" % text)
    check("TAX INVOICE" in text and "Tillwise Demo Mart" in text, "not the shop's invoice:\n%s" % text)
    check("Masala Chai 250g" in text and "HSN 0902" in text, "the line or its HSN is missing")
    check(receipt.endswith(b"\x1dV\x01"), "the receipt was not cut")
    check(receipt.startswith(b"\x1b@"), "the drawer opened with the drawer kick off")
    if RECORD:
        with open(RECORD, "wb") as out:
            out.write(receipt)
    app.screenshot("receipt-printed")

    # The printer goes off: the failure says so, the sale stays billed, "Try again" prints.
    printer.stop()
    app.click(app.find("Print ", role="push button"))
    failure = None
    deadline = time.time() + 20
    while failure is None and time.time() < deadline:
        failure = next((t for t in app.texts() if t.startswith("Receipt not printed: ")), None)
        time.sleep(0.2)
    app.screenshot("receipt-not-printed")
    check(failure is not None, "no failure message: %s" % app.texts())
    check(app.find("Status INVOICED", timeout=2) is not None, "the order did not stay invoiced")
    printer.start()
    app.click(app.find("Try again", role="push button"))
    check(printer.wait_for(3) is not None, "\"Try again\" did not print")
    check(app.wait_gone(failure, timeout=10), "the failure stayed after printing")

    # The same sale from the sales list: a reprint, marked as a duplicate.
    open_from_drawer(app, "Orders")
    row = app.find(sale_no, role="push button", timeout=20)
    check(row is not None, "%s is not in the sales list: %s" % (sale_no, app.texts()))
    app.click(row)
    app.click(app.find("Print ", role="push button", timeout=10))
    copy = printer.wait_for(4)
    check(copy is not None and sale_no in printed_text(copy)
          and "DUPLICATE" in printed_text(copy), "the reprint did not arrive as a duplicate")
    app.screenshot("receipt-reprint")


def main():
    printer = FixturePrinter()
    try:
        run_journey(lambda server, home: journey(server, home, printer))
    finally:
        if printer.sock:
            printer.stop()


if __name__ == "__main__":
    main()
