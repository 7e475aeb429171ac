pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tillwise

// The day's five best products by amount: rank, name, quantity sold and amount. Without figures
// it says "—".
Rectangle {
    id: root

    required property DashboardSummaryState summary
    readonly property bool hasFigures: summary !== null && summary.hasFigures
    readonly property var products: summary ? summary.topProducts : []

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: "white"
    border.color: "#e0dbe6"

    ColumnLayout {
        id: column

        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Top products today"
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "#453658"
            elide: Text.ElideRight
        }

        Repeater {
            model: root.products

            RowLayout {
                id: row

                required property var modelData

                objectName: "topProduct"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                spacing: 10
                Accessible.role: Accessible.Row
                Accessible.name: modelData.rank + ". " + modelData.name + ", " + modelData.quantity
                                 + " sold, " + modelData.text

                Rectangle {
                    Layout.preferredWidth: 26
                    Layout.preferredHeight: 26
                    radius: 13
                    color: "#453658"

                    Label {
                        anchors.centerIn: parent
                        text: row.modelData.rank
                        color: "white"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: row.modelData.name
                    elide: Text.ElideRight
                    font.pixelSize: 14
                }
                Label {
                    text: "× " + row.modelData.quantity
                    font.pixelSize: 13
                    color: "#5f5670"
                }
                Label {
                    Layout.minimumWidth: implicitWidth
                    text: row.modelData.text
                    horizontalAlignment: Text.AlignRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }

        Label {
            objectName: "noTopProducts"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            visible: root.products.length === 0
            text: root.hasFigures ? "No sales yet today" : "\u2014"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: root.hasFigures ? 14 : 22
            color: "#5f5670"
        }
    }
}
