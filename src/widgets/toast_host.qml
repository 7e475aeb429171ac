pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillwise

// Shows the toasts that any page asks for, above every page. Toasts never take pointer input and
// a new one does not remove one still showing.
Item {
    id: root

    Connections {
        target: Toasts

        function onToastRequested(text: string, durationMs: int) {
            toast.createObject(root, {text: text, durationMs: durationMs});
        }
    }

    Component {
        id: toast

        Rectangle {
            id: box

            required property string text
            required property int durationMs

            anchors.horizontalCenter: parent.horizontalCenter
            y: 75
            width: 200
            height: 40
            radius: 30
            color: Qt.rgba(1, 0, 0, 0.8)
            border.color: "white"
            border.width: 1

            Accessible.role: Accessible.AlertMessage
            Accessible.name: box.text

            Row {
                anchors.centerIn: parent
                spacing: 6

                Image {
                    source: "qrc:/Tillwise/assets/icons/check_box.svg"
                    width: 30
                    height: 30
                    sourceSize.width: 30
                    sourceSize.height: 30
                    anchors.verticalCenter: parent.verticalCenter
                }
                // A long message gets smaller letters, wrapped, so it stays in the box.
                Label {
                    objectName: "toastText"
                    width: Math.min(implicitWidth, box.width - 30 - 6 - 24)
                    height: box.height - 6
                    text: box.text
                    color: "white"
                    font.pixelSize: 15
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 8
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            SequentialAnimation on opacity {
                running: true
                NumberAnimation { from: 0; to: 1; duration: 250 }
                PauseAnimation { duration: Math.max(0, box.durationMs - 500) }
                NumberAnimation { to: 0; duration: 250 }
                ScriptAction { script: box.destroy() }
            }
        }
    }
}
