import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One dashboard tile: picture, title, value and a "Go To >>" strip along the bottom.
Rectangle {
    id: root

    required property string title
    required property string value
    required property string picture

    radius: 10
    color: "#453658"
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 10
        spacing: 10

        Image {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 24
            source: "qrc:/Tillwise/" + root.picture
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.value
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        // Leads nowhere yet: the figures are fixed.
        Button {
            id: goTo

            Layout.fillWidth: true
            Layout.preferredHeight: 25
            text: "Go To >>"
            flat: true
            padding: 0
            topInset: 0
            bottomInset: 0
            font.pixelSize: 13
            font.capitalization: Font.MixedCase
            Accessible.name: text
            Accessible.onPressAction: clicked()
            background: Rectangle {
                color: Qt.rgba(1, 1, 1, goTo.down ? 0.7 : 0.54)
            }
        }
    }
}
