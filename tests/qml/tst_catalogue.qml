import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

// The catalogue pages as views: what a failed load shows, and what the editors' fields do.
TestCase {
    id: testCase

    name: "Catalogue"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    Component {
        id: categoriesMaker

        CategoriesScreen {
            width: 1100
            height: 700
            routeName: "/categories"
        }
    }

    Component {
        id: categoryEditorMaker

        CategoriesAddEditPage {
            width: 1100
            height: 700
            routeName: "/categoriesaddedit"
        }
    }

    Component {
        id: productEditorMaker

        ProductsAddEditPage {
            width: 1100
            height: 700
            routeName: "/productaddedit"
        }
    }

    Component {
        id: rowMaker

        SwipeDeleteRow {
            width: 600
            height: 70
            dialogTitle: "Warning !"
            dialogText: "Are you sure you wish to delete this item?"
            content: Rectangle {
                anchors.fill: parent
            }
        }
    }

    Component {
        id: listMaker

        ListView {
            width: 600
            height: 300
            flickableDirection: Flickable.VerticalFlick
            model: 10
            delegate: SwipeDeleteRow {
                width: 600
                height: 70
                dialogTitle: "Warning !"
                dialogText: "Are you sure you wish to delete this item?"
                content: Rectangle {
                    anchors.fill: parent
                }
            }
        }
    }

    function swipeRow(inList) {
        let row = createTemporaryObject(rowMaker, testCase);
        if (inList) {
            const list = createTemporaryObject(listMaker, testCase);
            waitForRendering(list);
            row = list.itemAtIndex(1);
        }
        waitForRendering(row);
        return row;
    }

    // Drags the row from x 580 to the left by `distance`, `step` pixels every `ms` milliseconds.
    function drag(row, distance, step, ms) {
        mousePress(row, 580, 35);
        let x = 580;
        while (x > 580 - distance) {
            x = Math.max(580 - distance, x - step);
            mouseMove(row, x, 35, ms, Qt.LeftButton);
        }
        mouseRelease(row, x, 35, Qt.LeftButton, Qt.NoModifier, ms);
    }

    function test_swipeToDelete_data() {
        return [
            {tag: "slow, 67 %: springs back", inList: false, distance: 400, step: 20, ms: 50, asks: false},
            {tag: "slow, 67 %, in a list: springs back", inList: true, distance: 400, step: 20, ms: 50, asks: false},
            {tag: "slow, 90 %: asks", inList: false, distance: 540, step: 20, ms: 50, asks: true},
            {tag: "slow, 90 %, in a list: asks", inList: true, distance: 540, step: 20, ms: 50, asks: true},
            {tag: "flung, 40 %: asks", inList: true, distance: 240, step: 60, ms: 10, asks: true}
        ];
    }

    // Only a drag to the left moves the row; beyond 80 % of its width or flung, it asks before
    // anything is deleted, and otherwise it springs back.
    function test_swipeToDelete(data) {
        const row = swipeRow(data.inList);
        const deleted = createTemporaryObject(signalSpyMaker, testCase, {target: row, signalName: "deleteConfirmed"});
        mouseDrag(row, 100, 35, 300, 0);
        compare(row.position, 0);
        drag(row, data.distance, data.step, data.ms);
        if (data.asks) {
            tryCompare(row, "asking", true);
            tryCompare(row, "position", 1);
        } else {
            tryCompare(row, "position", 0);
            wait(100);
            verify(!row.asking);
        }
        compare(deleted.count, 0);
    }

    // "Cancel" brings the row back; "Delete" shrinks it away in 300 ms, then deletes.
    function test_confirmedRowShrinksAway() {
        const row = swipeRow(true);
        const deleted = createTemporaryObject(signalSpyMaker, testCase, {target: row, signalName: "deleteConfirmed"});
        drag(row, 540, 20, 50);
        tryCompare(row, "asking", true);
        const cancel = findAll(Overlay.overlay, i => i instanceof Button && i.text === "Cancel" && i.visible)[0];
        mouseClick(cancel);
        tryCompare(row, "position", 0);
        compare(deleted.count, 0);

        drag(row, 540, 20, 50);
        tryCompare(row, "asking", true);
        const remove = findAll(Overlay.overlay, i => i instanceof Button && i.text === "Delete" && i.visible)[0];
        const clicked = Date.now();
        mouseClick(remove);
        tryVerify(() => row.height < 70, 1000, "the row does not shrink");
        // The delete comes once the row has gone, not before.
        tryCompare(deleted, "count", 1, 2000);
        compare(row.height, 0);
        verify(Date.now() - clicked >= 280, "gone in " + (Date.now() - clicked) + " ms");
    }

    Component {
        id: signalSpyMaker

        SignalSpy {}
    }

    function findAll(item, test, found) {
        found = found || [];
        if (!item || found.indexOf(item) >= 0)
            return found;
        if (test(item))
            found.push(item);
        const children = item.children || [];
        for (let i = 0; i < children.length; ++i)
            findAll(children[i], test, found);
        // A Flickable's rows and a Control's content are not always among its children.
        if (item.contentItem)
            findAll(item.contentItem, test, found);
        return found;
    }

    function shown(page, text) {
        return findAll(page, i => i.visible && i.text === text && i instanceof Label).length > 0;
    }

    function field(page, label) {
        return findAll(page, i => i instanceof TextField && i.placeholderText === label)[0];
    }

    // Nothing listens on the back end's port: the page says so and offers to try again.
    function test_failedFirstPageSaysSoAndRetries() {
        const page = createTemporaryObject(categoriesMaker, testCase);
        tryVerify(() => shown(page, "Could not load the list."), 15000);
        verify(shown(page, "0 Categories"));
        const retry = findAll(page, i => i instanceof Button && i.text === "Retry" && i.visible)[0];
        verify(retry);
        mouseClick(retry);
        verify(page.pageState.list.loading || page.pageState.list.error !== "");
    }

    function test_emptyCategoryFormShowsItsMessages() {
        const page = createTemporaryObject(categoryEditorMaker, testCase);
        waitForRendering(page);
        compare(page.title, "Add Category");
        const submit = findAll(page, i => i instanceof Button && i.text === "Submit")[0];
        mouseClick(submit);
        tryVerify(() => shown(page, "Category name cannot be empty"));
        verify(shown(page, "Status cannot be empty"));
        mouseClick(findAll(page, i => i instanceof Button && i.text === "Reset")[0]);
        tryVerify(() => !shown(page, "Status cannot be empty"));
    }

    function test_priceFieldKeepsTwoDecimals() {
        const page = createTemporaryObject(productEditorMaker, testCase);
        waitForRendering(page);
        const price = field(page, "Product Price");
        verify(price);
        price.forceActiveFocus();
        keyClick(Qt.Key_1);
        keyClick(Qt.Key_2);
        keyClick(Qt.Key_Period);
        keyClick(Qt.Key_3);
        keyClick(Qt.Key_4);
        keyClick(Qt.Key_5);
        tryCompare(price, "text", "12.34");
        compare(page.pageState.values["productprice"], "12.34");
        const hsn = field(page, "Product HSNcode");
        hsn.forceActiveFocus();
        for (let i = 0; i < 9; ++i)
            keyClick(Qt.Key_7);
        compare(hsn.text, "77777777");
    }
}
