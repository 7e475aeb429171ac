import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "Sales"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    // Stand-ins for orders of the list: the row reads only these properties.
    Component {
        id: orderMaker

        QtObject {
            property string saleNo: "S-7"
            property string saleStatus: "draft"
            // Amounts read as an OrderModel's do: their text.
            property var totalAmount: ({text: "180.00"})
            property var subTotal: ({text: "200.00"})
            property real discountPercent: 12.5
            property var discountTotal: ({text: "25.00"})
            property string payType: ""
            property ListModel orderDetailsList: ListModel {
                Component.onCompleted: {
                    append({serviceName: "Masala tea with a name long enough to wrap over lines",
                            servicesQuantity: 2, price: {text: "45.00"}, amount: {text: "90.00"}});
                    append({serviceName: "Bun", servicesQuantity: 1, price: {text: "20.00"},
                            amount: {text: "20.00"}});
                }
            }
        }
    }

    Component {
        id: rowMaker

        SalesWidget {
            width: 500
        }
    }

    Component {
        id: pageMaker

        SalesScreen {
            width: 1100
            height: 700
            routeName: "/orders"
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

    function named(item, name) {
        return findAll(item, i => i.objectName === name)[0];
    }

    function texts(item) {
        return findAll(item, i => i instanceof Label && i.visible).map(l => l.text);
    }

    function test_rowOpensToItsLinesAndTotals() {
        const order = createTemporaryObject(orderMaker, testCase);
        const row = createTemporaryObject(rowMaker, testCase, {order: order});
        row.toggleRequested.connect(() => row.expanded = !row.expanded);
        compare(row.color, Qt.color("#E0E0E0"));
        verify(!named(row, "print"));
        compare(named(row, "payBy").text, "Pay By-");

        mouseClick(row, 20, 12);
        verify(row.expanded);
        compare(row.color, Qt.color("#C0C0C0"));
        tryVerify(() => named(row, "print") !== undefined);
        const shown = texts(row);
        for (const text of ["Item", "Qty.", "Price", "Total", "2", "45.00", "90.00", "20.00",
                            "Subtotal", "200.00", "Discount %-12.5", "25.00", "Total ", "180.00"])
            verify(shown.indexOf(text) >= 0, text + " missing from " + JSON.stringify(shown));
        const details = findAll(row, i => i instanceof SalesLinesTable)[0];
        tryVerify(() => details.height > 60, 2000, "the lines table has no height");

        mouseClick(row, 20, 12);
        verify(!row.expanded);
    }

    function test_badgeAndButtonsFollowStatus_data() {
        return [
            {tag: "cancelled", status: "cancelled", colour: "#F44336", print: false, load: false},
            {tag: "invoiced", status: "invoiced", colour: "#1565C0", print: true, load: false},
            {tag: "draft", status: "draft", colour: "#43A047", print: false, load: true},
        ];
    }

    function test_badgeAndButtonsFollowStatus(data) {
        const order = createTemporaryObject(orderMaker, testCase, {saleStatus: data.status});
        const row = createTemporaryObject(rowMaker, testCase, {order: order, expanded: true});
        compare(named(row, "badge").color, Qt.color(data.colour));
        tryVerify(() => named(row, "print") !== undefined);
        compare(named(row, "print").enabled, data.print);
        compare(named(row, "load").enabled, data.load);
        let asked = 0;
        row.loadRequested.connect(() => ++asked);
        mouseClick(named(row, "load"));
        compare(asked, data.load ? 1 : 0);
    }

    function test_pageWithoutServerSaysSoAndOffersRetry() {
        const page = createTemporaryObject(pageMaker, testCase);
        tryVerify(() => page.pageState.failureText !== "", 15000);
        const shown = texts(page);
        verify(shown.indexOf("Could not load the sales.") >= 0, JSON.stringify(shown));
        verify(shown.indexOf("0 Sales Order") >= 0, JSON.stringify(shown));
        compare(findAll(page, i => i instanceof TillwiseAppbar)[0].title, "Sales");
        const retry = findAll(page, i => i instanceof Button && i.text === "Retry" && i.visible)[0];
        verify(retry);
        mouseClick(retry);
        verify(page.pageState.sales.loading || page.pageState.failureText !== "");

        const field = findAll(page, i => i instanceof TextField)[0];
        compare(field.maximumLength, 25);
        field.text = "S-1";
        compare(page.pageState.searchText, "S-1");
        const clear = findAll(page, i => i instanceof AbstractButton && i.text === "Clear search")[0];
        mouseClick(clear);
        compare(field.text, "");
        compare(page.pageState.searchText, "");
    }

    function test_loadDialogAsksFirst() {
        const page = createTemporaryObject(pageMaker, testCase);
        const order = createTemporaryObject(orderMaker, testCase);
        let confirmed = null;
        page.loadDialog.confirmed.connect(o => confirmed = o);
        page.loadDialog.ask(order);
        tryVerify(() => page.loadDialog.opened);
        const no = findAll(page.loadDialog.footer, i => i instanceof Button && i.text === "No")[0];
        mouseClick(no);
        tryVerify(() => !page.loadDialog.visible);
        compare(confirmed, null);

        page.loadDialog.ask(order);
        tryVerify(() => page.loadDialog.opened);
        const yes = findAll(page.loadDialog.footer, i => i instanceof Button && i.text === "Yes")[0];
        mouseClick(yes);
        compare(confirmed, order);
    }
}
