import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

// The new-order form's view: the field filters, the messages after Submit, Reset, and the
// suggestions box while nothing answers.
TestCase {
    id: testCase

    name: "CreateOrderForm"
    width: 600
    height: 560
    visible: true
    when: windowShown

    Component {
        id: formMaker

        CreateOrderForm {
            width: 600
            height: 560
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

    function button(form, text) {
        return findAll(form, i => i instanceof Button && i.text === text)[0];
    }

    function visibleText(item, text) {
        return findAll(item, i => i.text === text && i.visible).length > 0;
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c);
    }

    function test_fieldsDropWhatTheyDoNotAccept() {
        const form = createTemporaryObject(formMaker, testCase);
        form.contactField.input.forceActiveFocus();
        typeText("9a8-7");
        compare(form.contactField.text, "987");
        form.nameField.input.forceActiveFocus();
        typeText("Ra9vi");
        compare(form.nameField.text, "Ravi");
        typeText("abcdefghijklmnopqrstuvwxyz");
        compare(form.nameField.text.length, 25);
        verify(visibleText(form, "25/25"));
    }

    function test_submitShowsTheFirstFailingCheck() {
        const form = createTemporaryObject(formMaker, testCase);
        mouseClick(button(form, "Submit"));
        verify(visibleText(form, "Contact cannot be empty"));
        form.contactField.input.forceActiveFocus();
        typeText("58765");
        mouseClick(button(form, "Submit"));
        verify(visibleText(form, "Please provide a valid number"));
        verify(!form.formState.isSubmitting);
        mouseClick(button(form, "Reset"));
        compare(form.contactField.text, "");
        verify(!visibleText(form, "Please provide a valid number"));
    }

    function test_threeDigitsFindNoContact() {
        const form = createTemporaryObject(formMaker, testCase);
        form.contactField.input.forceActiveFocus();
        typeText("987");
        tryVerify(() => visibleText(form, "No Existing Contact found"));
    }

    // Nothing listens: the order is not created, and the form says so and can be used again.
    function test_failedOrderSaysSo() {
        const form = createTemporaryObject(formMaker, testCase);
        form.contactField.input.forceActiveFocus();
        typeText("9876543210");
        mouseClick(button(form, "Submit"));
        tryVerify(() => visibleText(form, "The order could not be created. Try again."), 10000);
        verify(button(form, "Submit").enabled);
        verify(button(form, "Reset").enabled);
        compare(form.contactField.text, "9876543210");
    }
}
