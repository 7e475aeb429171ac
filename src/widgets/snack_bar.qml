import QtQuick
import QtQuick.Controls

// A floating message bar at the bottom of a page; removes itself after four seconds.
Rectangle {
    id: root

    required property string text

    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 10
    width: parent ? parent.width - 20 : 300
    height: 35
    radius: 4
    color: "#323232"
    z: 100

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    Label {
        anchors.centerIn: parent
        width: parent.width - 16
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        color: "white"
        text: root.text
    }

    Timer {
        interval: 4000
        running: true
        onTriggered: root.destroy()
    }
}
