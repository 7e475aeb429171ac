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

    function test_swipeLeftAsksFirst_data() {
        return [{tag: "bare row", inList: false}, {tag: "row in a list", inList: true}];
    }

    // Only a drag to the left moves the row; far enough, it asks before anything is deleted.
    function test_swipeLeftAsksFirst(data) {
        let row = createTemporaryObject(rowMaker, testCase);
        if (data.inList) {
            const list = createTemporaryObject(listMaker, testCase);
            waitForRendering(list);
            row = list.itemAtIndex(1);
        }
        const deleted = createTemporaryObject(signalSpyMaker, testCase, {target: row, signalName: "deleteConfirmed"});
        waitForRendering(row);
        mouseDrag(row, 100, 35, 300, 0);
        compare(row.swipe.position, 0);
        mousePress(row, 420, 35);
        for (let i = 1; i <= 20; ++i)
            mouseMove(row, 420 - i * 20, 35);
        mouseRelease(row, 20, 35);
        tryCompare(row.swipe, "complete", true);
        compare(deleted.count, 0);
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
