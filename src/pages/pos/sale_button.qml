import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A filled button of the sale pages: white text and icon on the colour that says what it does.
Button {
    id: root

    required property string iconName
    property color color: "#1565C0"
    // The key that does the same, named in the tooltip.
    property string shortcutHint: ""

    icon.source: "qrc:/Tillwise/pages/pos/icons/" + root.iconName + ".svg"
    icon.color: "white"
    icon.width: 18
    icon.height: 18
    font.capitalization: Font.MixedCase
    font.bold: true
    Material.background: root.color
    Material.foreground: "white"
    Material.elevation: 2
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()
    ToolTip.text: root.shortcutHint.length > 0 ? root.text.trim() + " (" + root.shortcutHint + ")" : ""
    ToolTip.visible: root.hovered && ToolTip.text.length > 0
    ToolTip.delay: 600
}
