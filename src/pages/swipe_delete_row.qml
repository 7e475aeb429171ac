pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A list row that is deleted by dragging it to the left: a red strip shows under it, and letting
// go far enough asks for confirmation. The row's content goes in `content`.
SwipeDelegate {
    id: root

    // What the confirmation dialog says.
    required property string dialogTitle
    required property string dialogText
    property Item content

    signal deleteConfirmed()

    padding: 0
    topInset: 0
    bottomInset: 0
    leftPadding: 3
    rightPadding: 3
    topPadding: 2
    hoverEnabled: false
    background: Item {}
    swipe.transition: Transition {
        SmoothedAnimation {
            velocity: -1
            duration: 200
        }
    }

    // No id on it: an id would build the deferred contentItem at once.
    contentItem: Item {
        children: root.content ? [root.content] : []
    }

    swipe.right: Rectangle {
        width: root.width
        height: root.height
        color: "#E53935"

        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Label {
                text: "Swipe Left To Delete"
                color: "white"
                font.pixelSize: 16
            }
            Image {
                source: "qrc:/Tillwise/assets/icons/catalogue/delete.svg"
                sourceSize.width: 24
                sourceSize.height: 24
            }
        }
    }

    swipe.onCompleted: confirm.open()

    Dialog {
        id: confirm

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 40 : 420)
        modal: true
        // A tap outside answers no.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            if (!_private.accepted)
                root.swipe.close();
            _private.accepted = false;
        }

        QtObject {
            id: _private

            property bool accepted: false
        }

        header: Label {
            text: root.dialogTitle
            color: "#B71C1C"
            font.pixelSize: 26
            wrapMode: Text.Wrap
            padding: 20
            bottomPadding: 0
        }

        Label {
            width: parent.width
            text: root.dialogText
            font.pixelSize: 19
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                text: "Delete"
                icon.source: "qrc:/Tillwise/assets/icons/catalogue/delete.svg"
                icon.color: "white"
                font.capitalization: Font.MixedCase
                Material.background: "#E53935"
                Material.foreground: "white"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: {
                    _private.accepted = true;
                    confirm.close();
                    root.deleteConfirmed();
                }
            }
            Button {
                text: "Cancel"
                icon.source: "qrc:/Tillwise/assets/icons/close.svg"
                icon.color: "white"
                font.capitalization: Font.MixedCase
                Material.background: "#1E88E5"
                Material.foreground: "white"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: confirm.close()
            }
        }
    }
}
