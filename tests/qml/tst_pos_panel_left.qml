import QtQuick
import QtQuick.Controls
import QtTest
import Tillwise

// The catalogue browser against a server that is not there, and its tiles on their own.
TestCase {
    id: testCase

    name: "PosPanelLeft"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    Component {
        id: panelMaker

        PosPanelLeftLgPage {
            width: 500
            height: 600
        }
    }

    Component {
        id: tileMaker

        ItemCardWidget {
            width: 120
            height: 120
            configProductId: 7
            productName: "Masala Chai With A Name Long Enough To Need Three Lines Or More"
            productPriceText: "120.0"
            cardState: ItemCardWidgetState {
                pos: PosProvider
                toasts: Toasts
            }
        }
    }

    SignalSpy {
        id: toastSpy

        target: Toasts
        signalName: "toastRequested"
    }

    function init() {
        toastSpy.clear();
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

    function visibleText(item, text) {
        return findAll(item, i => i.text === text && i.visible).length > 0;
    }

    function test_columnsFollowTheWindowWidth_data() {
        return [
            {tag: "computer", width: 1024, columns: 4},
            {tag: "large tablet", width: 800, columns: 3},
            {tag: "phone", width: 400, columns: 3},
        ];
    }

    function test_columnsFollowTheWindowWidth(data) {
        testCase.Window.window.width = data.width;
        const panel = createTemporaryObject(panelMaker, testCase);
        compare(panel.columns, data.columns);
        // Square tiles, 5 apart, filling the width inside 10 of padding on each side.
        const grid = panel.grid;
        fuzzyCompare(grid.width - 5, panel.width - 20 - (panel.bordered ? 1.5 : 0), 1);
        verify(grid.cellWidth * data.columns <= grid.width);
        verify(grid.cellWidth * data.columns > grid.width - data.columns);
        verify(grid.tileSize > 0);
        compare(grid.cellHeight - grid.tileSize, 7);
    }

    // Nothing answers: the panel says so instead of loading for ever.
    function test_unreachableServerIsNoEndlessSpinner() {
        const panel = createTemporaryObject(panelMaker, testCase);
        tryVerify(() => !panel.pageState.isLoading && visibleText(panel, "Items could not be loaded"), 10000);
        tryVerify(() => visibleText(panel, "Categories could not be loaded"), 10000);
        verify(!panel.grid.visible);
        compare(findAll(panel, i => i instanceof AnimatedLoader && i.visible).length, 0);
        verify(toastSpy.count >= 1);
        compare(toastSpy.signalArguments[0][0], "Items could not be loaded");
    }

    function test_searchFieldAsksOnEveryChange() {
        const panel = createTemporaryObject(panelMaker, testCase);
        tryVerify(() => !panel.pageState.isLoading, 10000);
        panel.searchField.forceActiveFocus();
        keyClick(Qt.Key_T);
        keyClick(Qt.Key_E);
        verify(!panel.pageState.isLoading);
        keyClick(Qt.Key_A);
        verify(panel.pageState.isLoading);
        tryVerify(() => !panel.pageState.isLoading, 10000);
        keyClick(Qt.Key_Backspace);
        verify(!panel.pageState.isLoading);
    }

    function test_tileShowsItsPriceAndRefusesWithoutAnOrder() {
        const tile = createTemporaryObject(tileMaker, testCase);
        verify(visibleText(tile, "120.0"));
        compare(tile.Accessible.name, tile.productName);
        mouseClick(tile);
        compare(toastSpy.count, 1);
        compare(toastSpy.signalArguments[0][0], "Item cannot be added");
    }
}
