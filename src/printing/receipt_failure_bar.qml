import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// "Receipt not printed: <reason>" at the foot of a page, with "Try again", until the next print
// or until it is closed. The sale it belongs to is billed either way.
Rectangle {
    id: root

    required property ReceiptPrintState printState

    visible: root.printState.failureText !== ""
    implicitHeight: row.implicitHeight + 12
    radius: 4
    color: "#323232"
    z: 100

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.printState.failureText

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 4

        Label {
            Layout.fillWidth: true
            text: root.printState.failureText
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Button {
            text: "Try again"
            flat: true
            font.capitalization: Font.MixedCase
            font.bold: true
            enabled: !root.printState.busy
            Material.foreground: "#90CAF9"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: root.printState.retry()
        }
        ToolButton {
            text: "\u2715"
            Material.foreground: "white"
            Accessible.name: "Close"
            Accessible.onPressAction: clicked()
            onClicked: root.printState.dismiss()
        }
    }
}
