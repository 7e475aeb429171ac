import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One figure under an order's lines: a rounded box, the label right-aligned in the first three
// quarters, the value right-aligned in the last. Extra controls (the bill's discount buttons)
// stand after the label.
Rectangle {
    id: root

    required property string label
    required property string value
    property color textColor: "white"
    default property alias extra: extras.data

    implicitHeight: 30
    radius: 6

    Accessible.role: Accessible.StaticText
    Accessible.name: root.label.trim() + " " + root.value

    RowLayout {
        anchors.fill: parent
        anchors.rightMargin: 8
        spacing: 0

        RowLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: root.width * 3 / 4
            Layout.maximumWidth: root.width * 3 / 4
            Layout.fillHeight: true
            spacing: 4

            Label {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: root.label
                color: root.textColor
                font.pixelSize: 15
                font.bold: true
                font.letterSpacing: 1
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }
            RowLayout {
                id: extras

                spacing: 4
            }
        }
        Label {
            objectName: "value"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: root.value
            color: root.textColor
            font.pixelSize: 15
            font.bold: true
            font.letterSpacing: 1
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
        }
    }
}
