pragma ComponentBehavior: Bound
import QtQuick
import Tillwise

// A horizontal dashed rule across the full width, as high as one dash.
Item {
    id: root

    required property real dashHeight
    required property color color

    // Left edges of the dashes.
    readonly property var positions: DividerLayout.dashLefts(width)

    implicitHeight: dashHeight
    height: dashHeight

    Repeater {
        model: root.positions.length

        Rectangle {
            required property int index

            x: root.positions[index]
            width: 10
            height: root.dashHeight
            color: root.color
        }
    }
}
