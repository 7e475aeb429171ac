import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Asks before a draft is taken back to the till. "No" or a tap outside changes nothing.
Dialog {
    id: root

    // The order asked about.
    property QtObject order: null

    signal confirmed(QtObject order)

    function ask(order: QtObject) {
        root.order = order;
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: order = null

    header: Label {
        text: "Load this order"
        color: "#8B0000"
        font.pixelSize: 25
        font.bold: true
        padding: 20
        bottomPadding: 0
        wrapMode: Text.Wrap
    }

    contentItem: Label {
        text: "Would you like to load this order to Pos panel?"
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            text: "Yes"
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: "#F44336"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: {
                const chosen = root.order;
                root.close();
                root.confirmed(chosen);
            }
        }
        Button {
            text: "No"
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: "#1565C0"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: root.close()
        }
    }
}
