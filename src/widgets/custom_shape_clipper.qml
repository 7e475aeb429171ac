import QtQuick
import Tillwise

// A coloured box whose bottom edge waves; its content sits on top. The wave is recomputed at
// every size.
Item {
    id: root

    property color color: "white"
    default property alias content: holder.data

    WavyFill {
        anchors.fill: parent
        color: root.color
    }

    Item {
        id: holder

        anchors.fill: parent
    }
}
