import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

// The paged lists as a cashier meets them: in a window tall enough that a page does not fill it,
// after deletes, and with the rows laid out late.
TestCase {
    id: testCase

    name: "ListViews"
    width: 1400
    height: 1200
    visible: true
    when: windowShown

    Component {
        id: categoriesMaker

        CategoriesScreen {
            width: 1400
            height: 1200
            routeName: "/categories"
        }
    }

    Component {
        id: salesMaker

        SalesScreen {
            width: 1400
            height: 1200
            routeName: "/orders"
        }
    }

    function init() {
        listFixture.clearRequests();
    }

    function ids(first, last) {
        const list = [];
        for (let id = first; id <= last; ++id)
            list.push(id);
        return list;
    }

    function findAll(item, test, found) {
        found = found || [];
        if (!item)
            return found;
        if (test(item))
            found.push(item);
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], test, found);
        return found;
    }

    function view(page, name) {
        return findAll(page, i => i.objectName === name && i.visible)[0];
    }

    function shownIds(list) {
        const shown = [];
        for (let row = 0; row < list.count; ++row)
            shown.push(list.get(row).categoryId);
        return shown;
    }

    // As far down as a finger takes it: the last row and the margin below it in view.
    function scrollToEnd(list) {
        list.positionViewAtEnd();
        list.contentY = list.originY + list.contentHeight + list.bottomMargin - list.height;
    }

    // Page 1 leaves room below its 20 rows: page 2 comes at once, and its rows show.
    function test_pageThatDoesNotFillTheViewBringsTheNext() {
        listFixture.serveCategories(ids(1, 45));
        const page = createTemporaryObject(categoriesMaker, testCase);
        const pages = page.pageState.list;
        tryCompare(pages, "count", 40, 5000);
        const list = view(page, "pagedList");
        verify(list.height > 20 * 50, "the window is not tall enough for the test");
        tryVerify(() => list.itemAtIndex(20) !== null);
        compare(list.itemAtIndex(20).modelData.categoryName, "Category 21");
        // 40 rows fill the view: page 3 waits for the end of the list.
        wait(200);
        compare(listFixture.pagesAsked(), [1, 2]);
        scrollToEnd(list);
        tryCompare(pages, "count", 45);
        compare(listFixture.pagesAsked(), [1, 2, 3]);
    }

    // Deletes move the back end's later records up: the page at the end is asked again, and
    // none of them is skipped.
    function test_deletesSkipNothing() {
        listFixture.serveCategories(ids(1, 45));
        const page = createTemporaryObject(categoriesMaker, testCase);
        const pages = page.pageState.list;
        tryCompare(pages, "count", 40, 5000);
        const remaining = ids(1, 45).filter(id => id > 3);
        for (let id = 1; id <= 3; ++id) {
            page.pageState.categoryDelete(pages.get(pages.indexOfKey(id)));
            tryCompare(pages, "totalCount", 45 - id);
        }
        listFixture.serveCategories(remaining);
        listFixture.clearRequests();
        const list = view(page, "pagedList");
        tryVerify(() => {
            scrollToEnd(list);
            return pages.count === 42 && !pages.loading;
        }, 5000);
        compare(shownIds(pages), remaining);
        compare(listFixture.pagesAsked(), [2, 3]);
    }

    // The loading indicator goes while the new rows are not laid out yet (a busy machine): the
    // view still shows the old last row at its end, but the cashier has not reached the new ones.
    function test_salesAskOnlyAtTheEndOfLaidOutRows() {
        listFixture.serveSales(60, 300);
        const page = createTemporaryObject(salesMaker, testCase);
        const sales = page.pageState.sales;
        tryCompare(sales, "ready", true, 5000);
        const list = view(page, "salesList");
        tryVerify(() => list.contentHeight > list.height);
        scrollToEnd(list);
        tryVerify(() => sales.loading);
        // The moment page 2 has arrived, before the view lays it out, the view moves a little,
        // as it does when the indicator below it goes away.
        let nudged = false;
        const nudge = () => {
            if (!sales.loading && !nudged) {
                nudged = true;
                list.contentY -= 0.25;
            }
        };
        sales.stateChanged.connect(nudge);
        tryCompare(sales, "count", 40, 5000);
        verify(nudged);
        sales.stateChanged.disconnect(nudge);
        wait(500);
        compare(listFixture.pagesAsked(), [1, 2]);
        scrollToEnd(list);
        tryCompare(sales, "count", 60, 5000);
        compare(listFixture.pagesAsked(), [1, 2, 3]);
    }
}
