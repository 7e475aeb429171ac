import QtQuick
import QtQuick.Templates as T

// A ring around a button that has the keyboard's focus, so a keyboard user sees where Enter and
// Space go. Put it inside the button; it follows the button's background.
Rectangle {
    id: ring

    // The button (any AbstractButton).
    required property T.AbstractButton control
    // How far the ring stands outside the background; negative draws it inside.
    property real gap: 3

    anchors.fill: control.background
    anchors.margins: -gap
    visible: control.visualFocus
    color: "transparent"
    radius: 6
    border.width: 2
    border.color: "white"
}
