import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "Dashboard"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    Component {
        id: pageMaker

        Dashboard {
            width: 1100
            height: 700
            routeName: "/home"
        }
    }

    function cleanup() {
        testCase.Window.window.width = 1100;
    }

    function findAll(item, test, found) {
        found = found || [];
        if (test(item))
            found.push(item);
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], test, found);
        return found;
    }

    function tiles(page) {
        const grid = findAll(page, i => i.objectName === "tiles")[0];
        const shown = findAll(grid, i => i instanceof DashboardTile);
        shown.sort((a, b) => a.mapToItem(grid, 0, 0).y - b.mapToItem(grid, 0, 0).y
                             || a.mapToItem(grid, 0, 0).x - b.mapToItem(grid, 0, 0).x);
        return {grid: grid, shown: shown};
    }

    function rows(grid, shown) {
        const byRow = [];
        let lastY = -1;
        for (const tile of shown) {
            const y = Math.round(tile.mapToItem(grid, 0, 0).y);
            if (y !== lastY)
                byRow.push([]);
            lastY = y;
            byRow[byRow.length - 1].push(tile.title);
        }
        return byRow;
    }

    function test_wideWindowShowsDrawerColumnAndRowsOfFour() {
        const page = createTemporaryObject(pageMaker, testCase);
        waitForRendering(page);
        verify(page.wide);
        verify(!page.drawer.interactive);
        compare(findAll(page, i => i instanceof DrawerPage).filter(d => d.visible && d.column).length, 1);
        compare(findAll(page, i => i instanceof TillwiseAppbar)[0].title, "Dashboard");
        const t = tiles(page);
        compare(rows(t.grid, t.shown), [["Today's Orders", "Today's Sale", "Monthly Order", "Monthly Sale"],
                                        ["Categories", "Items"]]);
        const lit = findAll(page, i => i instanceof ItemDelegate && i.highlighted && i.visible);
        compare(lit.map(i => i.text), ["Home"]);
    }

    function test_narrowWindowShowsRowsOfTwoAndAPanel() {
        testCase.Window.window.width = 600;
        const page = createTemporaryObject(pageMaker, testCase, {width: 600});
        waitForRendering(page);
        verify(!page.wide);
        verify(page.drawer.interactive);
        compare(findAll(page, i => i instanceof DrawerPage).filter(d => d.visible && d.column).length, 0);
        const t = tiles(page);
        compare(rows(t.grid, t.shown).slice(0, 2), [["Today's Orders", "Today's Sale"],
                                                    ["Monthly Order", "Monthly Sale"]]);
    }

    function test_goToChangesNothing() {
        const page = createTemporaryObject(pageMaker, testCase);
        const names = Navigator.names();
        const t = tiles(page);
        const goTo = findAll(t.shown[0], i => i.text === "Go To >>")[0];
        mouseClick(goTo);
        compare(Navigator.names(), names);
        compare(t.shown[0].title, "Today's Orders");
    }

    function test_logoutAsksFirst() {
        const page = createTemporaryObject(pageMaker, testCase);
        const drawer = findAll(page, i => i instanceof DrawerPage && i.column)[0];
        mouseClick(findAll(drawer, i => i.text === "Logout")[0]);
        const dialog = drawer.signOutDialog;
        tryCompare(dialog, "opened", true);
        const no = findAll(dialog.footer, i => i.text === "No")[0];
        mouseClick(no);
        tryCompare(dialog, "visible", false);
        compare(Navigator.depth, 0);
    }
}
