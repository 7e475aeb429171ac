import QtQuick
import QtQuick.Controls

// One of an order's total lines: the label over three quarters of the width, the figure after it.
Rectangle {
    id: root

    required property string label
    required property string value
    property color textColor: "black"

    implicitHeight: 30
    color: "#A0A0A0"

    Row {
        anchors.fill: parent
        anchors.rightMargin: 6

        Label {
            width: root.width * 3 / 4
            height: parent.height
            text: root.label
            color: root.textColor
            font.bold: true
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideLeft
        }
        Label {
            width: parent.width - root.width * 3 / 4
            height: parent.height
            text: root.value
            color: root.textColor
            font.bold: true
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideLeft
        }
    }
}
