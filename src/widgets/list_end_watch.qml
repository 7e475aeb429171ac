pragma ComponentBehavior: Bound
import QtQuick

// Tells a paged list's page when its view shows the end of the rows: after a scroll, a resize or a
// change of the rows, and so also right after a page arrived that does not fill the view. The
// check waits until the view has laid out every row of the model: a view that still shows the
// old last row while the new ones are not placed yet is not at the end.
Item {
    id: root

    required property ListView view
    // How many rows the view's model holds now (the view itself learns it only when it lays out).
    required property int rows
    // False while nothing should be asked for on its own (a page failed: only a scroll by hand,
    // or the page's retry, asks again).
    property bool automatic: true

    // The view is at its very end: `offset` reached `maxExtent` (content coordinates, the view's
    // margins included).
    signal reachedEnd(real offset, real maxExtent)

    function check() {
        const v = root.view;
        if (!v || !v.visible || v.height <= 0 || root.rows <= 0)
            return;
        if (!root.automatic && !v.moving)
            return;
        const last = v.itemAtIndex(root.rows - 1);
        if (!last)
            return; // the newest rows are not laid out yet
        if (last.y + last.height > v.contentY + v.height + 0.5)
            return; // the last row is not in view
        const offset = v.contentY - v.originY + v.topMargin;
        const maxExtent = Math.max(0, v.contentHeight + v.topMargin + v.bottomMargin - v.height);
        if (offset + 0.5 >= maxExtent)
            root.reachedEnd(offset, maxExtent);
    }

    // Once the events of this turn are handled: several changes make one check.
    function schedule() {
        if (!deferred.running)
            deferred.start();
    }

    Timer {
        id: deferred

        interval: 0
        onTriggered: root.check()
    }

    onRowsChanged: schedule()
    onAutomaticChanged: schedule()

    Connections {
        target: root.view

        function onContentYChanged() {
            root.schedule();
        }
        function onContentHeightChanged() {
            root.schedule();
        }
        function onHeightChanged() {
            root.schedule();
        }
        function onCountChanged() {
            root.schedule();
        }
        function onVisibleChanged() {
            root.schedule();
        }
    }
}
