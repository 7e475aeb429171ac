import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "DrawerPage"
    width: 400
    height: 600
    visible: true
    when: windowShown

    Component {
        id: drawerMaker

        DrawerPage {
            width: 300
            height: 600
        }
    }

    // The highlight is shared: a page that shows again must claim it for its own route.
    function test_pageShownAgainHighlightsItsOwnRoute() {
        const below = createTemporaryObject(drawerMaker, testCase, {routeName: "null"});
        compare(below.pageState.currentIndex, -1);
        below.visible = false;
        const above = createTemporaryObject(drawerMaker, testCase, {routeName: "/home"});
        compare(above.pageState.currentIndex, 0);
        above.destroy();
        below.visible = true;
        compare(below.pageState.currentIndex, -1);
    }

    function labelsShown(item, found) {
        found = found || [];
        if (item.label !== undefined && item.visible && item.label !== "")
            found.push(item.label);
        for (let i = 0; i < item.children.length; ++i)
            labelsShown(item.children[i], found);
        return found;
    }

    // The reports belong to a back end that offers them; this one offers nothing.
    function test_reportsOnlyWithTheExtra() {
        const drawer = createTemporaryObject(drawerMaker, testCase, {routeName: "/home"});
        waitForRendering(drawer);
        verify(!Capabilities.reports);
        const shown = labelsShown(drawer);
        verify(shown.includes("Printer"), shown.join());
        verify(!shown.includes("Reports"), shown.join());
    }
}
