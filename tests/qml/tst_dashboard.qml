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
        grid.forceLayout();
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

    function test_tilesAreWholeAtEveryWidth_data() {
        return [400, 700, 800, 950, 1000, 1600, 1920].map(w => ({tag: "width " + w, width: w}));
    }

    // The block grows to hold its rows and the body scrolls as one: every tile, its picture,
    // its texts and its button lie inside what the body can scroll to, and fit their tile.
    function test_tilesAreWholeAtEveryWidth(data) {
        testCase.Window.window.width = data.width;
        const page = createTemporaryObject(pageMaker, testCase, {width: data.width, height: 600});
        waitForRendering(page);
        const body = page.body instanceof DashboardBody ? page.body
                     : findAll(page.body, i => i instanceof DashboardBody)[0];
        const t = tiles(page);
        compare(t.shown.length, 6);
        compare(rows(t.grid, t.shown)[0].length, data.width < 800 ? 2 : 4);
        // Nothing between the tiles and the body scrolls or clips on its own.
        for (let p = t.grid; p !== body.contentItem; p = p.parent)
            verify(!(p instanceof Flickable) && !p.clip, "inner scroll or clip at " + p);
        for (const tile of t.shown) {
            const box = tile.mapToItem(body.contentItem, 0, 0, tile.width, tile.height);
            verify(box.x >= 0 && box.x + box.width <= body.width, tile.title + " across");
            verify(box.y >= 0 && box.y + box.height <= body.contentHeight, tile.title + " down");
            const picture = findAll(tile, i => i instanceof Image)[0];
            verify(picture.height >= 40 && picture.height <= 96, "picture " + picture.height);
            for (const label of findAll(tile, i => i instanceof Label)) {
                verify(label.contentWidth <= label.width + 0.5 || label.truncated,
                       label.text + " overflows");
                fuzzyCompare(label.mapToItem(tile, label.width / 2, 0).x, tile.width / 2, 1);
                compare(label.Accessible.name, label.text);
            }
            const goTo = findAll(tile, i => i.text === "Go To >>")[0];
            verify(goTo.mapToItem(tile, 0, goTo.height).y <= tile.height + 0.5, "Go To cut");
        }
        // No back end offers figures here: every value reads "—".
        compare(t.shown.map(tile => tile.value), Array(6).fill("\u2014"));
        // The chart and the best products sit under the tiles, inside the body, at no width cut.
        const chart = findAll(body.contentItem, i => i instanceof HourlySalesChart)[0];
        const top = findAll(body.contentItem, i => i instanceof TopProducts)[0];
        const tilesEnd = t.grid.mapToItem(body.contentItem, 0, t.grid.height).y;
        for (const part of [chart, top]) {
            const box = part.mapToItem(body.contentItem, 0, 0, part.width, part.height);
            verify(box.x >= 0 && box.x + box.width <= body.width, part + " across");
            verify(box.y >= tilesEnd && box.y + box.height <= body.contentHeight, part + " down");
            verify(box.width >= 150, part + " too narrow: " + box.width);
        }
        compare(findAll(chart, i => i.objectName === "hourBar").length, 24);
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
