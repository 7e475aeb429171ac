import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Why the list stops here: a page that did not arrive (with "Retry"), or orders that could not
// be read.
Item {
    id: root

    // The failure, or empty.
    property string text
    // A remark that needs no action, or empty.
    property string note

    signal retry()

    implicitHeight: column.implicitHeight + 16

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Label {
            visible: root.note !== ""
            text: root.note
            color: "#555555"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }

        RowLayout {
            visible: root.text !== ""
            spacing: 12
            Layout.alignment: Qt.AlignHCenter

            Label {
                text: root.text
                color: "#B71C1C"
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.Wrap
                Layout.maximumWidth: column.width - retryButton.implicitWidth - 12
            }
            Button {
                id: retryButton

                text: "Retry"
                Material.background: "#003366"
                Material.foreground: "white"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: root.retry()
            }
        }
    }
}
