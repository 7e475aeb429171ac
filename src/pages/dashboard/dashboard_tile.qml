import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One dashboard tile: picture, title, value and a "Go To >>" strip along the bottom. Its height
// follows its content, so nothing in it is ever cut.
Rectangle {
    id: root

    required property string title
    required property string value
    required property string picture
    property real pictureSize: 96
    property int titlePixelSize: 18

    radius: 10
    color: "#453658"
    clip: true
    implicitHeight: column.implicitHeight + column.anchors.topMargin
    height: implicitHeight

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 10
        spacing: 10

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: root.pictureSize
            Layout.preferredHeight: root.pictureSize
            source: "qrc:/Tillwise/" + root.picture
            // Decoded at the size it is drawn, so it stays sharp without mipmaps.
            sourceSize.width: root.pictureSize * Screen.devicePixelRatio
            sourceSize.height: root.pictureSize * Screen.devicePixelRatio
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        TileLabel {
            text: root.title
            font.pixelSize: root.titlePixelSize
            color: "white"
        }
        TileLabel {
            text: root.value
            font.pixelSize: Math.min(14, root.titlePixelSize)
            color: Qt.rgba(1, 1, 1, 0.7)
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
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            background: Rectangle {
                color: Qt.rgba(1, 1, 1, goTo.down ? 0.7 : 0.54)
                border.width: goTo.visualFocus ? 2 : 0
                border.color: "#453658"
            }
        }
    }

    // A centred line that shrinks its type to fit a narrow tile and, if even that is not
    // enough, ends in an ellipsis and shows the whole text on hover.
    component TileLabel: Label {
        id: label

        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Layout.preferredHeight: font.pixelSize + 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        elide: Text.ElideRight
        font.weight: Font.DemiBold
        Accessible.name: text
        ToolTip.visible: hover.hovered && label.truncated
        ToolTip.text: text

        HoverHandler {
            id: hover
        }
    }
}
