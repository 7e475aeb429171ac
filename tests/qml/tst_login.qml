import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "LoginPage"
    width: 1200
    height: 800
    visible: true
    when: windowShown

    Component {
        id: pageMaker

        LoginPage {
            width: testCase.width
            height: testCase.height
        }
    }

    function findAll(item, test, found) {
        found = found || [];
        if (test(item))
            found.push(item);
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], test, found);
        return found;
    }

    function byText(page, text) {
        return findAll(page, i => i.text === text && i.visible);
    }

    function field(page, name) {
        return findAll(page, i => i instanceof TextField && i.Accessible.name === name)[0];
    }

    function test_widthFollowsTheWindow() {
        const page = createTemporaryObject(pageMaker, testCase);
        compare(page.formWidth, 720);
        const button = byText(page, "Login")[0];
        verify(button.width >= 730, "button " + button.width);
    }

    function test_emptySubmitShowsBothMessagesAndSendsNothing() {
        const page = createTemporaryObject(pageMaker, testCase);
        const button = byText(page, "Login")[0];
        mouseClick(button);
        compare(byText(page, "Contact cannot be empty").length, 1);
        compare(byText(page, "Password cannot be empty").length, 1);
        verify(!page.pageState.loading);
    }

    function test_fieldsHoldTenCharacters() {
        const page = createTemporaryObject(pageMaker, testCase);
        for (const name of ["Contact", "Password"]) {
            const input = field(page, name);
            input.forceActiveFocus();
            for (const c of "123456789012")
                keyClick(c);
            compare(input.length, 10, name);
        }
    }

    function test_logoGrowsWithABounce() {
        const page = createTemporaryObject(pageMaker, testCase);
        verify(page.logoValue < 0.1);
        tryCompare(page, "logoValue", 1, 3000);
    }

    // The message bar carries what the sign-in call ends in; here nothing listens.
    function test_unreachableServerEndsLoadingWithAMessage() {
        const page = createTemporaryObject(pageMaker, testCase);
        field(page, "Contact").text = "9876543210";
        field(page, "Password").text = "pw";
        mouseClick(byText(page, "Login")[0]);
        tryCompare(page.pageState, "loading", false, 5000);
        const bars = () => findAll(page, i => i.Accessible.role === Accessible.AlertMessage
                                   && String(i.text).startsWith("Cannot reach the server"));
        tryVerify(() => bars().length === 1, 2000);
        // The bar stays four seconds, then goes.
        wait(3000);
        compare(bars().length, 1);
        tryVerify(() => bars().length === 0, 3000);
    }

    TextInput {
        id: clipboardSource
    }

    function paste(input, text) {
        clipboardSource.text = text;
        clipboardSource.selectAll();
        clipboardSource.copy();
        input.forceActiveFocus();
        keySequence(StandardKey.Paste);
    }

    function test_keyboardAlone_data() {
        return [{tag: "Return", key: Qt.Key_Return}, {tag: "Enter", key: Qt.Key_Enter}];
    }

    // Contact has the focus at once; Enter moves on to the password; Tab reaches "Login", which
    // shows a ring and is pressed by Enter or Return.
    function test_keyboardAlone(data) {
        const page = createTemporaryObject(pageMaker, testCase);
        const contact = field(page, "Contact");
        tryVerify(() => contact.activeFocus);
        keyClick("9");
        keyClick(data.key);
        verify(field(page, "Password").activeFocus);
        keyClick(Qt.Key_Tab);
        const button = byText(page, "Login")[0];
        verify(button.activeFocus);
        verify(findAll(button, i => i instanceof FocusRing)[0].visible);
        keyClick(data.key);
        compare(byText(page, "Password cannot be empty").length, 1);
        compare(contact.text, "9");
    }

    function test_pastedNumberKeepsItsLastTenDigits_data() {
        return [{tag: "country code", text: "+91 98765 43210"},
                {tag: "trunk zero", text: "098765 43210"},
                {tag: "plain", text: "9876543210"}];
    }

    function test_pastedNumberKeepsItsLastTenDigits(data) {
        const page = createTemporaryObject(pageMaker, testCase);
        const contact = field(page, "Contact");
        paste(contact, data.text);
        compare(contact.text, "9876543210");
        keyClick("1");
        compare(contact.text, "9876543210");
    }

    // Showing the indicator while signing in moves nothing: its place is there all along.
    function test_indicatorPlaceIsKept() {
        const page = createTemporaryObject(pageMaker, testCase);
        const spinner = findAll(page, i => i.objectName === "signingIn")[0];
        verify(!spinner.running);
        verify(spinner.visible);
        compare(spinner.height, 36);
    }

    function test_contactTakesDigitsOnly() {
        const page = createTemporaryObject(pageMaker, testCase);
        const contact = field(page, "Contact");
        contact.forceActiveFocus();
        for (const key of ["9", "a", "8", "-", "7"])
            keyClick(key);
        compare(contact.text, "987");
    }
}
