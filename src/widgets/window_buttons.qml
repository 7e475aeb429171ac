pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tillwise

// Minimise, maximise or restore, and close, for the frameless window on Windows. Light icons on
// the dark top bar and sign-in background; a hovered button lightens, a pressed one darkens, and
// close turns red.
Row {
    id: root

    function toggleMaximized() {
        const window = root.Window.window;
        if (window.visibility === Window.Maximized)
            window.showNormal();
        else
            window.showMaximized();
    }

    Repeater {
        model: [
            {name: qsTr("Minimize"), icon: "window_minimize"},
            {name: qsTr("Maximize"), icon: "window_maximize"},
            {name: qsTr("Close"), icon: "window_close"}
        ]

        ToolButton {
            id: button

            required property var modelData
            required property int index
            readonly property bool isClose: index === 2

            width: 46
            height: 40
            display: AbstractButton.IconOnly
            text: modelData.name
            icon.source: "qrc:/Tillwise/assets/icons/" + (index === 1 && root.Window.window
                         && root.Window.window.visibility === Window.Maximized
                         ? "window_restore" : modelData.icon) + ".svg"
            icon.width: 14
            icon.height: 14
            icon.color: button.hovered || button.down ? "white" : AppbarShared.buttonIconColor
            Accessible.name: text
            Accessible.onPressAction: clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            background: Rectangle {
                implicitWidth: 46
                implicitHeight: 40
                color: {
                    if (button.down)
                        return button.isClose ? AppbarShared.closePressedColor
                                              : AppbarShared.buttonPressedColor;
                    if (button.hovered)
                        return button.isClose ? AppbarShared.closeHoverColor
                                              : AppbarShared.buttonHoverColor;
                    return "transparent";
                }
            }
            onClicked: {
                if (index === 0)
                    root.Window.window.showMinimized();
                else if (index === 1)
                    root.toggleMaximized();
                else
                    root.Window.window.close();
            }

            FocusRing {
                control: button
                gap: -3
            }
        }
    }
}
