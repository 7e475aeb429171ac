import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "SaleViews"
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
        id: billMaker

        GenerateBill {
            width: 500
            height: 760
        }
    }

    Component {
        id: phoneMaker

        PosPagePhone {
            width: 400
            height: 700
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

    // A styled Button is not an AbstractButton to instanceof in this Qt.
    function isButton(item) {
        return item instanceof AbstractButton || item instanceof Button;
    }

    function button(root, text) {
        const found = findAll(root, i => isButton(i) && i.text === text && i.visible);
        verify(found.length > 0, "no button " + JSON.stringify(text));
        return found[0];
    }

    function texts(root) {
        return findAll(root, i => i instanceof Label && i.visible).map(l => l.text);
    }

    function summaries(root) {
        return findAll(root, i => i instanceof SummaryRow).map(r => r.label + "|" + r.value);
    }

    function test_freshPanelShowsAnEmptyOrder() {
        const panel = createTemporaryObject(panelMaker, testCase);
        compare(panel.lines.count, 0);
        compare(summaries(panel), ["Subtotal|0.00", "TAX |0.00", "Discount(0.0 %) |0.00",
                                   "Total |0.00"]);
        const shown = texts(panel);
        verify(shown.indexOf("Item") >= 0 && shown.indexOf("Act") >= 0, shown);
        // No order yet: a new one may be started.
        mouseClick(button(panel, "New Order  "));
        tryCompare(panel.newOrderSheet, "opened", true);
        verify(!panel.warningDialog.visible);
        panel.newOrderSheet.close();
        compare(saleFixture.sent(), []);
    }

    // Pulled down by its top edge the sheet goes; a short, slow pull springs back.
    function test_newOrderSheetGoesWhenDraggedDown() {
        const panel = createTemporaryObject(panelMaker, testCase);
        const sheet = panel.newOrderSheet;
        mouseClick(button(panel, "New Order  "));
        tryCompare(sheet, "opened", true);
        const edge = sheet.background;
        // In the window's coordinates: the sheet moves under the pointer.
        const pull = (distance) => {
            const start = edge.mapToItem(testCase, edge.width / 2, 12);
            mousePress(testCase, start.x, start.y);
            for (let d = 10; d <= distance; d += 10)
                mouseMove(testCase, start.x, start.y + d, 40, Qt.LeftButton);
            mouseRelease(testCase, start.x, start.y + distance, Qt.LeftButton, Qt.NoModifier, 40);
        };
        pull(30);
        tryCompare(sheet, "dragOffset", 0);
        verify(sheet.opened);
        pull(sheet.height / 2);
        tryCompare(sheet, "visible", false);
        compare(saleFixture.sent(), []);
    }

    function test_aDraftOrderWarnsInsteadOfANewOne() {
        saleFixture.openOrder("draft", 2);
        const panel = createTemporaryObject(panelMaker, testCase);
        compare(panel.lines.count, 2);
        compare(summaries(panel)[0], "Subtotal|200.00");
        verify(texts(panel).indexOf("DRAFT") >= 0);
        verify(texts(panel).indexOf("45.00") >= 0);
        mouseClick(button(panel, "New Order  "));
        tryCompare(panel.warningDialog, "opened", true);
        verify(!panel.newOrderSheet.visible);
        mouseClick(button(panel.warningDialog.footer, "Ok"));
        tryCompare(panel.warningDialog, "visible", false);
    }

    function test_lineButtonsSendAndToastOnceApplied() {
        saleFixture.openOrder("draft", 1);
        saleFixture.answerWith(200, "draft", 2);
        const panel = createTemporaryObject(panelMaker, testCase);
        mouseClick(button(panel, "Increase Tea 0"));
        tryCompare(toasts, "count", 1);
        compare(toasts.signalArguments[0][0], "Item Added");
        compare(saleFixture.sent(), ["pos/add-items-list"]);
        tryCompare(panel.lines, "count", 2);

        saleFixture.answerWith(500);
        mouseClick(button(panel, "Decrease Tea 0"));
        tryCompare(toasts, "count", 2);
        compare(toasts.signalArguments[1][0], "Item not decreased");
        compare(panel.lines.count, 2);
    }

    function test_removeAsksFirst() {
        saleFixture.openOrder("draft", 1);
        saleFixture.answerWith(200, "draft", 0);
        const panel = createTemporaryObject(panelMaker, testCase);
        mouseClick(button(panel, "Remove Tea 0"));
        tryCompare(panel.removeDialog, "opened", true);
        mouseClick(button(panel.removeDialog.footer, "No"));
        tryCompare(panel.removeDialog, "visible", false);
        wait(50);
        compare(saleFixture.sent(), []);

        mouseClick(button(panel, "Remove Tea 0"));
        tryCompare(panel.removeDialog, "opened", true);
        mouseClick(button(panel.removeDialog.footer, "Yes"));
        tryCompare(panel.removeDialog, "visible", false);
        tryCompare(panel.lines, "count", 0);
        compare(saleFixture.sent(), ["pos/delete-items-list"]);
        compare(toasts.signalArguments[0][0], "Item Removed");
    }

    function test_cancelledOrderRefusesLineChanges() {
        saleFixture.openOrder("cancelled", 1);
        const panel = createTemporaryObject(panelMaker, testCase);
        verify(texts(panel).indexOf("CANCELLED") >= 0);
        mouseClick(button(panel, "Increase Tea 0"));
        compare(toasts.count, 1);
        compare(toasts.signalArguments[0][0], "Item cannot be added");
        compare(saleFixture.sent(), []);
    }

    function test_scanButtonOnlyOnAndroid() {
        const plain = createTemporaryObject(panelMaker, testCase);
        compare(findAll(plain, i => isButton(i)
                                    && i.Accessible.name === "Barcode/QrCode Scan"
                                    && i.visible).length, 0);
        saleFixture.setPlatform("android");
        const android = createTemporaryObject(panelMaker, testCase);
        const scan = findAll(android, i => isButton(i)
                                           && i.Accessible.name === "Barcode/QrCode Scan"
                                           && i.visible);
        compare(scan.length, 1);
        verify(scan[0].width > android.width * 0.8);
    }

    function billTable(page) {
        return findAll(page, i => i instanceof ItemListTable)[0];
    }

    function test_billContents_data() {
        return [
            {tag: "no order", status: "", lines: 0, title: "No order is found", table: false},
            {tag: "no lines", status: "draft", lines: 0, title: "No items in the order",
             table: false},
            {tag: "bill", status: "draft", lines: 2, title: "", table: true},
        ];
    }

    function test_billContents(data) {
        saleFixture.openOrder(data.status, data.lines);
        const page = createTemporaryObject(billMaker, testCase);
        const shown = texts(page);
        verify(shown.indexOf("Generate Bill") >= 0);
        for (const title of ["No order is found", "No items in the order"])
            compare(shown.indexOf(title) >= 0, title === data.title, title);
        compare(billTable(page).visible, data.table);
        compare(findAll(page, i => isButton(i) && i.text === "Confirm Order  "
                                   && i.visible).length, data.table ? 1 : 0);
    }

    function test_discountAndPayTypeChangeTheBillLocally() {
        saleFixture.openOrder("draft", 2);
        const page = createTemporaryObject(billMaker, testCase);
        const table = billTable(page);
        verify(button(table, "0%").chosen);
        verify(button(table, "Cash").chosen);
        mouseClick(button(table, "10%"));
        compare(summaries(table), ["Subtotal|200.00", "TAX |4.50", "Discount(%) |20.00",
                                   "Total |180.00"]);
        verify(button(table, "10%").chosen);
        verify(!button(table, "0%").chosen);
        mouseClick(button(table, "Card"));
        verify(button(table, "Card").chosen && !button(table, "Cash").chosen);
        compare(saleFixture.sent(), []);
        verify(button(page, "Confirm Order  ").enabled);
        verify(!button(page, "Print ").enabled);
    }

    function test_confirmBillsOnceAndEnablesPrint() {
        saleFixture.openOrder("draft", 1);
        saleFixture.answerWith(200, "invoiced", 1);
        const page = createTemporaryObject(billMaker, testCase);
        mouseClick(button(page, "Confirm Order  "));
        tryCompare(page.confirmDialog, "opened", true);
        mouseClick(button(page.confirmDialog.footer, "Yes"));
        tryCompare(page.confirmDialog, "visible", false);
        tryVerify(() => button(page, "Print ").enabled);
        verify(!button(page, "Confirm Order  ").enabled);
        verify(!button(billTable(page), "10%").enabled);
        verify(!button(billTable(page), "Upi").enabled);
        compare(saleFixture.sent(), ["pos/generate-bill"]);
        verify(texts(page).indexOf("INVOICED") >= 0);
    }

    // "Business customer" shows only when the back end issues invoices; a GSTIN with a wrong
    // check character says so and holds the bill back until it is right.
    function test_businessCustomerOnlyWithInvoices_data() {
        return [{tag: "offered", offered: true}, {tag: "404", offered: false}];
    }

    function test_businessCustomerOnlyWithInvoices(data) {
        saleFixture.openOrder("draft", 1);
        const page = createTemporaryObject(billMaker, testCase);
        saleFixture.offerInvoices(data.offered);
        tryVerify(() => saleFixture.sent().indexOf("pos/capabilities") >= 0);
        tryCompare(page.businessCustomer, "offered", data.offered);
        const sections = () => findAll(page, i => i instanceof BusinessCustomerSection
                                                  && i.visible);
        tryCompare(sections(), "length", data.offered ? 1 : 0);
        if (data.offered) {
            mouseClick(findAll(sections()[0], i => i instanceof CheckBox)[0]);
            const fields = findAll(sections()[0], i => i instanceof TextField && i.visible);
            compare(fields.length, 3);
            fields[0].forceActiveFocus();
            for (const c of "27aapfu0939f1zw")
                keyClick(c);
            compare(page.businessCustomer.gstin, "27AAPFU0939F1ZW");
            verify(texts(page).indexOf("The check character is wrong: mistyped?") >= 0);
            verify(!button(page, "Confirm Order  ").enabled);
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_V);
            verify(texts(page).indexOf("Valid GSTIN, 27 Maharashtra") >= 0);
            verify(button(page, "Confirm Order  ").enabled);
        }
        saleFixture.clearSent();
        saleFixture.offerInvoices(false);
        tryCompare(page.businessCustomer, "offered", false);
        tryCompare(sections(), "length", 0);
        // The question is in before the next test counts what was sent.
        tryVerify(() => saleFixture.sent().indexOf("pos/capabilities") >= 0);
    }

    // A back end that takes tenders gets the tender section in place of the pay-type choice:
    // UPI takes its part, cash the rest, a short hand-over holds the bill back, a quick amount
    // shows the change, and the bill sends both tenders.
    function test_tendersSplitTheBill() {
        saleFixture.openOrder("draft", 1);
        saleFixture.answerWith(200, "invoiced", 1);
        const page = createTemporaryObject(billMaker, testCase);
        saleFixture.offerTenders(true);
        tryCompare(page.tenderState, "offered", true);
        const section = () => findAll(page, i => i instanceof TenderSection && i.visible)[0];
        tryVerify(() => section() !== undefined);
        compare(findAll(billTable(page), i => isButton(i) && i.text === "Upi" && i.visible).length,
                0);

        mouseClick(button(section(), "+ UPI"));
        const fields = hint => findAll(section(), i => i instanceof TextField && i.visible
                                                       && i.placeholderText === hint);
        tryCompare(fields("Amount"), "length", 2);
        const upi = fields("Amount")[1];
        upi.forceActiveFocus();
        upi.selectAll();
        for (const c of "150")
            keyClick(c);
        compare(fields("Amount")[0].text, "50.00");

        const handedOver = fields("Exact")[0];
        handedOver.forceActiveFocus();
        for (const c of "40")
            keyClick(c);
        verify(texts(section()).indexOf("The cash handed over is \u20B910.00 short") >= 0);
        verify(!button(page, "Confirm Order  ").enabled);

        compare(findAll(section(), i => isButton(i) && i.visible && /^(Exact|\u20B9)/.test(i.text))
                .map(b => b.text), ["Exact", "\u20B960", "\u20B9100", "\u20B9500"]);
        // The page scrolls; the quick amounts are brought into the window first.
        const quick = button(section(), "\u20B9100");
        const flick = findAll(page, i => i instanceof Flickable)[0];
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height,
                                              quick.mapToItem(flick.contentItem, 0, 0).y - 100));
        waitForRendering(page);
        mouseClick(quick);
        compare(page.tenderState.change.text, "50.00");
        verify(texts(section()).indexOf("\u20B950.00") >= 0);
        verify(texts(section()).indexOf("Paid in full") >= 0);

        mouseClick(button(page, "Confirm Order  "));
        tryCompare(page.confirmDialog, "opened", true);
        mouseClick(button(page.confirmDialog.footer, "Yes"));
        tryVerify(() => button(page, "Print ").enabled);
        const body = saleFixture.sentBody(saleFixture.sent().indexOf("pos/generate-bill"));
        compare(body.pay, "split");
        compare(body.tenders.length, 2);
        compare([body.tenders[0].type, body.tenders[0].amount, body.tenders[0].tendered],
                ["cash", "50.00", "100.00"]);
        compare([body.tenders[1].type, body.tenders[1].amount, body.tenders[1].tendered],
                ["upi", "150.00", undefined]);
        // Nothing to change once billed.
        verify(!fields("Amount")[0].enabled);

        saleFixture.clearSent();
        saleFixture.offerTenders(false);
        tryCompare(page.tenderState, "offered", false);
        verify(button(billTable(page), "Upi").visible);
        tryVerify(() => saleFixture.sent().indexOf("pos/capabilities") >= 0);
    }

    function test_nothingToPressOnACancelledBill() {
        saleFixture.openOrder("cancelled", 1);
        const page = createTemporaryObject(billMaker, testCase);
        verify(billTable(page).visible);
        for (const text of ["0%", "10%", "20%", "Cash", "Card", "Upi", "Confirm Order  ",
                            "Print "])
            verify(!button(page, text).enabled, text);
    }

    function test_phoneViewStartsOnTheOrderPanel() {
        const phone = createTemporaryObject(phoneMaker, testCase);
        compare(phone.view.currentIndex, 1);
        tryVerify(() => findAll(phone, i => i instanceof PanelRightPage && i.visible).length === 1);
        // Only the page shown exists.
        compare(findAll(phone, i => i instanceof GenerateBill).length, 0);
        phone.view.currentIndex = 2;
        compare(phone.currentPage, 2);
        tryVerify(() => findAll(phone, i => i instanceof GenerateBill).length === 1);
        tryVerify(() => findAll(phone, i => i instanceof PanelRightPage).length === 0);
        // A rebuilt view opens where the cashier left it.
        const again = createTemporaryObject(phoneMaker, testCase, {currentPage: phone.currentPage});
        compare(again.view.currentIndex, 2);
    }
}
