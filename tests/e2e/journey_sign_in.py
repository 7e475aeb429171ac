"""A cashier's first day: the gate leads to the sign-in page, a wrong password shows the server's
own message, the right one opens the dashboard, a restart goes straight there, and signing out
returns to the sign-in page with the auth record emptied."""
import configparser
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from tillwise_e2e import App, check, run_journey  # noqa: E402


def settings(home):
    parser = configparser.ConfigParser()
    parser.read(os.path.join(home, ".config", "Tillwise", "Tillwise.conf"))
    return parser["General"] if parser.has_section("General") else {}


def journey(server, home):
    app = App(server, home)
    contact = app.find("Contact", timeout=20)
    check(contact is not None, "the sign-in page did not follow the waiting screen")
    app.screenshot("sign-in")

    refusal = server.post("auths/login", {"username": server.contact, "password": "not-it-1"})
    check("password" in refusal, "the server should refuse a wrong password with 'password'")
    app.type_into(contact, server.contact)
    password = app.find("Password")
    app.type_into(password, "not-it-1")
    app.click(app.find("Login", role="push button"))
    check(app.find(refusal["password"], timeout=10) is not None,
          "the server's refusal was not shown: %s" % app.texts())

    app.type_into(password, server.password)
    app.click(app.find("Login", role="push button"))
    check(app.find("Dashboard", timeout=15) is not None, "no dashboard after signing in")
    check(settings(home).get("contact") == server.contact, "the auth record was not stored")
    app.screenshot("dashboard")
    app.quit()

    app = App(server, home)
    check(app.find("Dashboard", timeout=20) is not None, "a restart did not go to the dashboard")
    check(app.find("Contact", timeout=0.5) is None, "a restart showed the sign-in page")

    app.click(app.find("Logout"))
    app.click(app.find("Yes", role="push button"))
    check(app.find("Contact", timeout=20) is not None, "signing out did not return to sign-in")
    record = settings(home)
    check(record.get("userId") == "0" and record.get("contact") == "",
          "signing out did not empty the auth record: %s" % dict(record))


if __name__ == "__main__":
    run_journey(journey)
