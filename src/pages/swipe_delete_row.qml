pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A list row that is deleted by dragging it to the left: a red strip shows under it. Let go
// beyond 80 % of the row's width, or flung to the left, it asks for confirmation; let go before,
// it springs back. Confirmed, the row shrinks away and then asks its page to delete the record.
// The row's content goes in `content`.
Item {
    id: root

    // What the confirmation dialog says.
    required property string dialogTitle
    required property string dialogText
    property Item content
    // How far the row has been dragged: 0 in place, 1 fully to the left.
    readonly property real position: -slider.x / Math.max(1, root.width)
    // The confirmation dialog is open.
    readonly property bool asking: confirm.opened

    // Share of the width past which a release counts, and the speed (px/s) of a fling.
    readonly property real dismissThreshold: 0.8
    readonly property real flingVelocity: 700

    signal deleteConfirmed()

    clip: true
    Accessible.role: Accessible.ListItem

    QtObject {
        id: _private

        property real startX: 0
        // The pointer's horizontal speed while dragging, px/s (negative: to the left).
        property real velocity: 0
        property bool accepted: false

        function release() {
            const flung = velocity <= -root.flingVelocity && slider.x < 0;
            if (root.position > root.dismissThreshold || flung) {
                slideTo(-root.width);
                confirm.open();
            } else {
                slideTo(0);
            }
        }

        function slideTo(x: real) {
            if (slider.x === x)
                return;
            slide.to = x;
            slide.restart();
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: slider.x < 0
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

    Item {
        id: slider

        width: root.width
        height: root.height

        // The row's inset: 3 at the sides, 2 at the top.
        Item {
            anchors.fill: parent
            anchors.leftMargin: 3
            anchors.rightMargin: 3
            anchors.topMargin: 2
            children: root.content ? [root.content] : []
        }
    }

    NumberAnimation {
        id: slide

        target: slider
        property: "x"
        duration: 200
        easing.type: Easing.OutCubic
    }

    NumberAnimation {
        id: shrink

        target: root
        property: "height"
        to: 0
        duration: 300
        easing.type: Easing.InOutQuad
        onFinished: root.deleteConfirmed()
    }

    // Sideways only: a vertical drag stays with the list.
    DragHandler {
        id: drag

        target: null
        yAxis.enabled: false
        enabled: !slide.running && !confirm.opened && !shrink.running
        onActiveChanged: {
            if (active) {
                _private.startX = slider.x;
                _private.velocity = 0;
            } else {
                _private.release();
            }
        }
        onTranslationChanged: {
            if (active)
                slider.x = Math.max(-root.width, Math.min(0, _private.startX + translation.x));
        }
        onCentroidChanged: {
            if (active)
                _private.velocity = centroid.velocity.x;
        }
    }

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
                _private.slideTo(0);
            _private.accepted = false;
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
                    shrink.start();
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
