import QtQuick
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "ResponsiveLayout"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    Component {
        id: layoutMaker

        ResponsiveLayout {
            tiny: Item { objectName: "tiny" }
            phone: Item { objectName: "phone" }
            tablet: Item { objectName: "tablet" }
            largeTablet: Item { objectName: "largeTablet" }
            computer: Item { objectName: "computer" }
        }
    }

    function test_picksByTheSpaceGiven_data() {
        return [
            {tag: "269.9", w: 269.9, h: 600, kind: "tiny"},
            {tag: "270", w: 270, h: 600, kind: "phone"},
            {tag: "549.9", w: 549.9, h: 600, kind: "phone"},
            {tag: "550", w: 550, h: 600, kind: "tablet"},
            {tag: "799.9", w: 799.9, h: 600, kind: "tablet"},
            {tag: "800", w: 800, h: 600, kind: "largeTablet"},
            {tag: "1023.9", w: 1023.9, h: 600, kind: "largeTablet"},
            {tag: "1024", w: 1024, h: 600, kind: "computer"},
            {tag: "1200x99", w: 1200, h: 99, kind: "tiny"},
            {tag: "1200x100", w: 1200, h: 100, kind: "computer"}
        ];
    }

    function test_picksByTheSpaceGiven(data) {
        const layout = createTemporaryObject(layoutMaker, testCase, {width: data.w, height: data.h});
        verify(layout);
        compare(layout.item.objectName, data.kind);
        compare(layout.children.length, 1); // one loader, one child shown
    }

    // The control measures its own space, the predicates the window.
    function test_spaceNotWindow() {
        const layout = createTemporaryObject(layoutMaker, testCase, {width: 846, height: 600});
        compare(testCase.Window.width, 1100);
        compare(layout.item.objectName, "largeTablet");
        verify(WidthClasses.isComputer(testCase.Window.width));
    }

    function test_followsResizing() {
        const layout = createTemporaryObject(layoutMaker, testCase, {width: 400, height: 600});
        compare(layout.item.objectName, "phone");
        layout.width = 900;
        compare(layout.item.objectName, "largeTablet");
        layout.height = 50;
        compare(layout.item.objectName, "tiny");
    }
}
