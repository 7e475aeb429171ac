pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The cashier's keys on the POS page, shown on F1.
Popup {
    id: root

    readonly property var keys: [
        ["F1", "This list of keys"],
        ["F2", "New order"],
        ["F3", "Barcode field"],
        ["Ctrl+F", "Search the items"],
        ["F9", "Bill page"],
        ["F10", "Confirm the order"],
        ["+ / -", "One more / one less of the selected line"],
        ["Delete", "Remove the selected line"],
        ["Up / Down", "Select another line"],
        ["Esc", "Close the dialog or sheet on top"]
    ]

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 24 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    modal: true
    dim: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    ScrollView {
        anchors.fill: parent
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: "Keyboard shortcuts"
        contentWidth: availableWidth

        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 6

            Label {
                text: "Keyboard shortcuts"
                color: "red"
                font.pixelSize: 22
                font.bold: true
                Layout.bottomMargin: 6
            }
            Repeater {
                model: root.keys

                RowLayout {
                    id: row

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: 12

                    Label {
                        Layout.preferredWidth: 90
                        text: row.modelData[0]
                        font.bold: true
                        font.family: "monospace"
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData[1]
                        wrapMode: Text.WordWrap
                        Accessible.name: row.modelData[0] + " " + row.modelData[1]
                    }
                }
            }
            Button {
                Layout.alignment: Qt.AlignRight
                text: "Close"
                flat: true
                font.capitalization: Font.MixedCase
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: root.close()
            }
        }
    }
}
