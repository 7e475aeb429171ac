import QtQuick
import Tillwise

// The one loading indicator: the loader figure filling from the bottom, over and over, once a
// second. Each loader runs its own cycle, from empty, while it is shown.
Item {
    id: root

    // The fill level, 0 empty to 1 full.
    readonly property alias value: fill.value

    implicitWidth: 70
    implicitHeight: 70

    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Loading")

    LiquidFill {
        id: fill

        anchors.fill: parent
    }

    NumberAnimation {
        id: _animationController

        target: fill
        property: "value"
        from: 0
        to: 1
        duration: 1000
        loops: Animation.Infinite
        running: root.visible
    }
}
