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

    function test_contactTakesDigitsOnly() {
        const page = createTemporaryObject(pageMaker, testCase);
        const contact = field(page, "Contact");
        contact.forceActiveFocus();
        for (const key of ["9", "a", "8", "-", "7"])
            keyClick(key);
        compare(contact.text, "987");
    }
}
