pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillwise

// One product tile: its name on a wavy green header, its price at the foot. A tap adds the
// product to the open order.
AbstractButton {
    id: root

    required property int configProductId
    required property string productName
    required property string productPriceText
    // Shared by the tiles of one grid.
    required property ItemCardWidgetState cardState

    Accessible.role: Accessible.Button
    Accessible.name: productName
    Accessible.description: "\u20B9 " + productPriceText
    Accessible.onPressAction: clicked()

    onClicked: cardState._addItems(configProductId)

    background: Item {
        // A soft shadow under the raised tile.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.leftMargin: 1
            anchors.rightMargin: -1
            anchors.bottomMargin: -2
            radius: 8
            color: "#26000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: root.down ? "#F0F0F0" : "white"
        }
    }

    contentItem: Item {
        CustomShapeClipper {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            // 80 high, less on tiles too small to keep the price line under it.
            height: Math.max(0, Math.min(80, root.height - 26))
            color: "#1B5E20"

            Label {
                anchors.fill: parent
                anchors.margins: 4
                anchors.bottomMargin: 10
                text: root.productName
                color: "white"
                font.bold: true
                font.pixelSize: 15
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5
            spacing: 4

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Tillwise/assets/icons/currency_rupee.svg"
                sourceSize.width: 16
                sourceSize.height: 16
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: root.productPriceText
                color: "#C1360C"
                font.bold: true
                font.pixelSize: 15
            }
        }
    }
}
