pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillwise

// An order's lines: item, quantity, price and line total, under a black heading.
Column {
    id: root

    // The order's lines (serviceName, servicesQuantity, price, amount).
    required property var lines

    readonly property real itemWidth: 140
    readonly property real qtyWidth: 40
    readonly property real priceWidth: Math.max(0, (width - itemWidth - qtyWidth - 3 * 6) / 3)
    readonly property real totalWidth: priceWidth * 2

    Rectangle {
        width: root.width
        height: 30
        color: "black"

        Row {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 6

            Repeater {
                model: [["Item", root.itemWidth, Text.AlignLeft],
                        ["Qty.", root.qtyWidth, Text.AlignHCenter],
                        ["Price", root.priceWidth, Text.AlignRight],
                        ["Total", root.totalWidth, Text.AlignRight]]

                Label {
                    required property var modelData

                    width: modelData[1] - (modelData[0] === "Item" ? 8 : 0)
                    height: 30
                    text: modelData[0]
                    horizontalAlignment: modelData[2]
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    font.pixelSize: 15
                    font.bold: true
                    font.italic: true
                    elide: Text.ElideRight
                }
            }
        }
    }

    Repeater {
        model: root.lines

        Rectangle {
            id: line

            required property string serviceName
            required property int servicesQuantity
            // Money of an order's line (or anything with its text).
            required property var price
            required property var amount

            width: root.width
            height: Math.max(28, name.implicitHeight + 8)
            color: "white"

            Row {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                spacing: 6

                Label {
                    id: name

                    width: root.itemWidth - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.serviceName
                    color: "black"
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Label {
                    width: root.qtyWidth
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: line.servicesQuantity
                    color: "black"
                }
                Label {
                    width: root.priceWidth
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: line.price.text
                    color: "black"
                    elide: Text.ElideLeft
                }
                Label {
                    width: root.totalWidth
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: line.amount.text
                    color: "#F44336"
                    font.bold: true
                    elide: Text.ElideLeft
                }
            }
        }
    }
}
