import QtQuick
import QtTest
import Tillwise

TestCase {
    id: testCase

    name: "SharedWidgets"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: loaderMaker

        AnimatedLoader {}
    }

    Component {
        id: dividerMaker

        CustomDivider {
            dashHeight: 2
            color: "#121212"
        }
    }

    Component {
        id: toastHostMaker

        ToastHost {
            anchors.fill: parent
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

    // The sale toast keeps its 200 x 40 box: a check-box icon of 30 and the text fitted beside it.
    function test_toastFitsItsTextInTheBox() {
        const host = createTemporaryObject(toastHostMaker, testCase);
        Toasts.show("Category Masala Spices and Herbs could not be saved just now");
        const text = findAll(host, i => i.objectName === "toastText")[0];
        verify(text);
        const box = text.parent.parent;
        compare(box.width, 200);
        compare(box.height, 40);
        const icon = findAll(box, i => i instanceof Image)[0];
        compare(icon.width, 30);
        verify(String(icon.source).endsWith("check_box.svg"));
        tryCompare(icon, "status", Image.Ready);
        const right = text.mapToItem(box, text.width, 0).x;
        verify(right <= box.width - 10, "the text runs past the box: " + right);
        verify(!text.truncated, "the text was cut instead of made smaller");
        verify(text.contentHeight <= text.height, "the text is taller than the box");
    }

    function test_loaderCyclesOncePerSecondFromEmpty() {
        const first = createTemporaryObject(loaderMaker, testCase);
        verify(first.value < 0.1);
        wait(500);
        verify(first.value > 0.3 && first.value < 0.7, "at 500 ms: " + first.value);
        // A loader shown later starts its own cycle from empty.
        const second = createTemporaryObject(loaderMaker, testCase);
        verify(second.value < 0.1);
        verify(first.value > 0.3);
        tryVerify(() => first.value < 0.2, 1000, "starts again after a second");
    }

    function test_dividerDrawsWholeDashes_data() {
        return [
            {tag: "100", width: 100, dashes: 5, lastX: 90},
            {tag: "39", width: 39, dashes: 1, lastX: 0},
            {tag: "19", width: 19, dashes: 0}
        ];
    }

    function test_dividerDrawsWholeDashes(data) {
        const divider = createTemporaryObject(dividerMaker, testCase, {width: data.width});
        compare(divider.height, 2);
        const dashes = [];
        for (let i = 0; i < divider.children.length; ++i) {
            if (divider.children[i] instanceof Rectangle)
                dashes.push(divider.children[i]);
        }
        compare(dashes.length, data.dashes);
        if (data.dashes > 0) {
            compare(dashes[dashes.length - 1].x, data.lastX);
            compare(dashes[0].width, 10);
        }
    }
}
