pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A column that scrolls, with its action row standing right under it while everything fits. In a
// window too short for both the row is pinned to the bottom, in reach without scrolling, and the
// column scrolls above it.
//
// Whether to pin is judged from the column alone, never from where the row stands, so that moving
// the row cannot feed back into the decision.
Item {
    id: root

    default property alias content: column.data
    // The row to place; it fills the slot it is given.
    required property Item actions
    property bool showActions: true
    property real padding: 8
    property real spacing: 6
    property color color: "transparent"

    readonly property bool pinned: showActions
                                   && column.implicitHeight + root.spacing
                                   + actions.implicitHeight + 2 * padding > height

    Flickable {
        id: flick

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        contentWidth: width
        contentHeight: column.implicitHeight + (slot.height > 0 ? root.spacing + slot.height : 0)
                       + 2 * root.padding
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: root.padding
            y: root.padding
            width: flick.width - 2 * root.padding
            spacing: root.spacing
        }

        // Where the row stands while everything fits.
        Item {
            id: slot

            x: root.padding
            y: column.y + column.implicitHeight + root.spacing
            width: column.width
            height: root.showActions && !root.pinned ? root.actions.implicitHeight : 0
        }
    }

    Rectangle {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.pinned ? root.actions.implicitHeight + 2 * root.padding : 0
        visible: root.pinned
        color: root.color

        Item {
            id: barSlot

            anchors.fill: parent
            anchors.margins: root.padding
        }
    }

    Binding {
        target: root.actions
        property: "parent"
        value: root.pinned ? barSlot : slot
    }
    Binding {
        target: root.actions
        property: "visible"
        value: root.showActions
    }
}
