pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window

// Minimise, maximise or restore, and close, for the frameless window on Windows.
Row {
    id: root

    // null keeps the style's colour.
    property var iconColor: null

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
            required property var modelData
            required property int index

            width: 46
            height: 40
            display: AbstractButton.IconOnly
            text: modelData.name
            icon.source: "qrc:/Tillwise/assets/icons/" + (index === 1 && root.Window.window
                         && root.Window.window.visibility === Window.Maximized
                         ? "window_restore" : modelData.icon) + ".svg"
            icon.width: 14
            icon.height: 14
            icon.color: root.iconColor !== null ? root.iconColor : palette.buttonText
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: {
                if (index === 0)
                    root.Window.window.showMinimized();
                else if (index === 1)
                    root.toggleMaximized();
                else
                    root.Window.window.close();
            }
        }
    }
}
