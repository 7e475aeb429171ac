pragma ComponentBehavior: Bound
import QtQuick
import Tillwise

// A horizontal dashed rule across the full width, as high as one dash.
Item {
    id: root

    required property real dashHeight
    required property color color

    implicitHeight: dashHeight
    height: dashHeight

    Repeater {
        model: DividerLayout.dashPositions(root.width)

        Rectangle {
            required property real modelData

            x: modelData
            width: 10
            height: root.dashHeight
            color: root.color
        }
    }
}
