import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

// The barcode field, the camera scan and the cashier's keys of the POS page.
TestCase {
    id: testCase

    name: "BarcodeViews"
    width: 1000
    height: 760
    visible: true
    when: windowShown

    Component {
        id: panelMaker

        PanelRightPage {
            width: 400
            height: 760
        }
    }

    Component {
        id: pageMaker

        SecondScreen {
            width: 1000
            height: 760
        }
    }

    SignalSpy {
        id: toasts

        target: Toasts
        signalName: "toastRequested"
    }

    function init() {
        saleFixture.setPlatform("");
        saleFixture.openOrder("", 0);
        saleFixture.answerWith(200);
        saleFixture.clearSent();
        toasts.clear();
    }

    function findAll(item, test, found) {
        found = found || [];
        if (!item)
            return found;
        if (test(item))
            found.push(item);
        const kids = item.children;
        for (let i = 0; kids && i < kids.length; ++i)
            findAll(kids[i], test, found);
        return found;
    }

    function button(root, text) {
        const found = findAll(root, i => (i instanceof AbstractButton || i instanceof Button)
                                         && i.text === text && i.visible);
        verify(found.length > 0, "no button " + JSON.stringify(text));
        return found[0];
    }

    // Order calls only: the catalogue's own requests are not what these tests are about, and a page
    // of an earlier test may still have some of them on the way.
    function isOrderCall(target) {
        return target.startsWith("pos/") && target.indexOf("-items-") > 0;
    }

    function orderCalls() {
        return saleFixture.sent().filter(isOrderCall);
    }

    // The body of the n-th order call.
    function orderBody(n) {
        const all = saleFixture.sent();
        for (let i = 0, k = -1; i < all.length; ++i) {
            if (isOrderCall(all[i]) && ++k === n)
                return saleFixture.sentBody(i);
        }
        return undefined;
    }

    // The catalogue says things of its own; these tests look for what the order said.
    function said(text) {
        for (let i = 0; i < toasts.count; ++i) {
            if (toasts.signalArguments[i][0] === text)
                return true;
        }
        return false;
    }

    function typeText(text) {
        for (const c of text)
            keyClick(c);
    }

    function test_typedBarcodeAddsClearsAndKeepsTheFocus() {
        saleFixture.openOrder("draft", 1);
        saleFixture.answerWith(200, "draft", 2);
        const panel = createTemporaryObject(panelMaker, testCase);
        panel.barcodeField.forceActiveFocus();
        typeText("89 01-2Ab+");
        compare(panel.barcodeField.text, "89012Ab"); // letters and digits only
        keyClick(Qt.Key_Return);
        compare(panel.barcodeField.text, "");
        verify(panel.barcodeField.activeFocus);
        tryCompare(toasts, "count", 1);
        compare(toasts.signalArguments[0][0], "Item Added");
        compare(orderCalls(), ["pos/add-items-list-barcode"]);
        compare(orderBody(0).barcode, "89012Ab");
        // Enter on an empty field sends nothing.
        keyClick(Qt.Key_Return);
        wait(50);
        compare(orderCalls().length, 1);
    }

    function test_typedBarcodeOutcomes_data() {
        return [
            {tag: "unknown code", status: "draft", http: 404,
             body: '{"status":404,"error":"not_found","message":"no product has this barcode"}',
             toast: "No product with barcode 123456", sends: true},
            {tag: "server fails", status: "draft", http: 500, body: '{"message":"no"}',
             toast: "Item not added", sends: true},
            {tag: "no order", status: "", http: 200, body: "{}", toast: "Item cannot be added",
             sends: false},
            {tag: "cancelled order", status: "cancelled", http: 200, body: "{}",
             toast: "Item cannot be added", sends: false}
        ];
    }

    function test_typedBarcodeOutcomes(data) {
        saleFixture.openOrder(data.status, 1);
        saleFixture.answerJson(data.http, data.body);
        const panel = createTemporaryObject(panelMaker, testCase);
        panel.barcodeField.forceActiveFocus();
        typeText("123456");
        keyClick(Qt.Key_Return);
        tryCompare(toasts, "count", 1);
        compare(toasts.signalArguments[0][0], data.toast);
        compare(orderCalls().length, data.sends ? 1 : 0);
        compare(panel.barcodeField.text, "");
    }

    function test_cameraCancelSendsNothing() {
        saleFixture.openOrder("draft", 1);
        const panel = createTemporaryObject(panelMaker, testCase);
        const view = panel.cameraScan;
        view.open();
        tryCompare(view, "opened", true);
        if (!view.hasCamera)
            verify(findAll(view.contentItem, i => i instanceof Label && i.visible
                                                  && i.text === "No camera found").length === 1);
        mouseClick(button(view.contentItem, "Cancel"));
        tryCompare(view, "visible", false);
        wait(100);
        compare(orderCalls(), []);
        compare(toasts.count, 0);
        // Esc cancels too.
        view.open();
        tryCompare(view, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(view, "visible", false);
        compare(orderCalls(), []);
    }

    function test_cameraCodeClosesTheViewAndAdds() {
        saleFixture.openOrder("draft", 1);
        saleFixture.answerWith(200, "draft", 2);
        const panel = createTemporaryObject(panelMaker, testCase);
        const view = panel.cameraScan;
        view.open();
        tryCompare(view, "opened", true);
        view.reader.found("8901234000012");
        tryCompare(view, "visible", false);
        tryCompare(toasts, "count", 1);
        compare(toasts.signalArguments[0][0], "Item Added");
        compare(orderBody(0).barcode, "8901234000012");
    }

    function test_scanButtonWithoutACamera() {
        saleFixture.setPlatform("android");
        const panel = createTemporaryObject(panelMaker, testCase);
        const labels = findAll(panel, i => i instanceof Label && i.visible).map(l => l.text);
        verify(labels.indexOf("No camera found") >= 0, labels);
        const scan = findAll(panel, i => i instanceof Button && i.visible
                                         && i.Accessible.name === "Barcode/QrCode Scan")[0];
        mouseClick(scan);
        wait(100);
        verify(!panel.cameraScan.visible);
        compare(orderCalls(), []);
    }

    function test_keysDriveTheOrderPanel() {
        saleFixture.openOrder("draft", 2);
        saleFixture.answerWith(200, "draft", 2);
        const page = createTemporaryObject(pageMaker, testCase);
        tryVerify(() => page.orderPanel !== null);
        const panel = page.orderPanel;
        saleFixture.clearSent();

        // A live draft: F2 warns instead of starting another order; Esc closes the warning.
        keyClick(Qt.Key_F2);
        tryCompare(panel.warningDialog, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(panel.warningDialog, "visible", false);

        keyClick(Qt.Key_F3);
        verify(panel.barcodeField.activeFocus);
        // The focused field keeps +, - and Delete for itself.
        keyClick(Qt.Key_Plus);
        keyClick(Qt.Key_Minus);
        keyClick(Qt.Key_Delete);
        wait(300);
        compare(orderCalls(), []);
        verify(!panel.removeDialog.visible);

        panel.lines.forceActiveFocus();
        compare(panel.lines.currentIndex, 0);
        keyClick(Qt.Key_Down);
        compare(panel.lines.currentIndex, 1);
        keyClick(Qt.Key_Down); // already the last line
        compare(panel.lines.currentIndex, 1);
        keyClick(Qt.Key_Plus);
        tryVerify(() => said("Item Added"));
        compare(orderCalls(), ["pos/add-items-list"]);
        compare(orderBody(0).itemId, "13");
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Minus);
        tryVerify(() => said("Item decreased"));
        compare(orderBody(1).itemId, "12");

        keyClick(Qt.Key_Delete);
        tryCompare(panel.removeDialog, "opened", true);
        compare(panel.removeDialog.serviceId, 12);
        keyClick(Qt.Key_Escape);
        tryCompare(panel.removeDialog, "visible", false);
        compare(orderCalls().length, 2);

        keyClick(Qt.Key_F1);
        tryCompare(page.shortcuts.sheet, "opened", true);
        // Keys are off while a sheet is open.
        keyClick(Qt.Key_F2);
        wait(50);
        verify(!panel.warningDialog.visible);
        keyClick(Qt.Key_Escape);
        tryCompare(page.shortcuts.sheet, "visible", false);
    }

    function test_keysWithNoOrder() {
        const page = createTemporaryObject(pageMaker, testCase);
        tryVerify(() => page.orderPanel !== null && page.catalogue !== null);
        keyClick(Qt.Key_F2);
        tryCompare(page.orderPanel.newOrderSheet, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(page.orderPanel.newOrderSheet, "visible", false);
        keyClick("f", Qt.ControlModifier);
        verify(page.catalogue.searchField.activeFocus);
        // Nothing to select, nothing to change.
        page.orderPanel.lines.forceActiveFocus();
        keyClick(Qt.Key_Plus);
        keyClick(Qt.Key_Delete);
        wait(50);
        compare(orderCalls(), []);
        verify(!page.orderPanel.removeDialog.visible);
    }

    function test_aPageOffScreenTakesNoKeys() {
        saleFixture.openOrder("draft", 2);
        const page = createTemporaryObject(pageMaker, testCase);
        tryVerify(() => page.orderPanel !== null);
        page.visible = false;
        keyClick(Qt.Key_F2);
        wait(50);
        verify(!page.orderPanel.warningDialog.visible);
        verify(!page.wedge.active);
    }
}
