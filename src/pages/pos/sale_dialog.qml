import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The sale pages' alert: a red title, a plain text, a red confirming button (when it has a text)
// and a blue one that only closes it.
Dialog {
    id: root

    required property string heading
    required property string body
    property string confirmText: ""
    property string dismissText: "No"

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 32 : 440)
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: Label {
        text: root.heading
        color: "red"
        font.bold: true
        font.pixelSize: 25
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 0
    }

    Label {
        text: root.body
        wrapMode: Text.WordWrap
        width: parent.width
        font.pixelSize: 16
    }

    footer: DialogButtonBox {
        Button {
            visible: root.confirmText.length > 0
            text: root.confirmText
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: "red"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            // Closes at once: the order shows the outcome when it comes.
            onClicked: {
                root.close();
                root.confirmed();
            }
        }
        Button {
            text: root.dismissText
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: "blue"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: root.close()
        }
    }
}
