import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// One past order: sale number, total, status and pay type; tapped open, its lines, totals and
// the "Print " and "Load" buttons its status allows.
Rectangle {
    id: root

    // An OrderModel, or anything with its properties.
    required property var order
    property bool expanded: false

    signal toggleRequested()
    signal loadRequested()
    signal printRequested()

    readonly property string status: order ? order.saleStatus : ""

    implicitHeight: column.implicitHeight + 16
    radius: 4
    color: expanded ? "#C0C0C0" : "#E0E0E0"

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 6

        // The two summary lines; a tap opens or closes the row.
        Item {
            id: summary

            Layout.fillWidth: true
            implicitHeight: lines.implicitHeight

            Accessible.role: Accessible.Button
            Accessible.name: root.order ? root.order.saleNo : ""
            Accessible.description: root.expanded ? qsTr("open") : qsTr("closed")
            Accessible.onPressAction: root.toggleRequested()

            TapHandler {
                onTapped: root.toggleRequested()
            }

            ColumnLayout {
                id: lines

                width: parent.width
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Label {
                        text: root.order ? root.order.saleNo : ""
                        color: "black"
                        font.pixelSize: 16
                        font.bold: true
                        font.underline: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Image {
                        source: "qrc:/Tillwise/assets/icons/rupee.svg"
                        sourceSize.width: 14
                        sourceSize.height: 14
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Label {
                        text: root.order ? root.order.totalAmount.text : "0.00"
                        color: "black"
                        font.bold: true
                    }
                }

                RowLayout {
                    Layout.fillWidth: true

                    Rectangle {
                        objectName: "badge"
                        color: SalesWidgetRules.badgeColor(root.status)
                        radius: 10
                        implicitWidth: badgeText.implicitWidth + 16
                        implicitHeight: badgeText.implicitHeight + 6

                        Label {
                            id: badgeText

                            anchors.centerIn: parent
                            text: root.status
                            color: "white"
                            font.pixelSize: 12
                            font.bold: true
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "payBy"
                        text: SalesWidgetRules.payBy(root.order ? root.order.payType : "")
                        color: "black"
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Loader {
            active: root.expanded
            visible: active
            Layout.fillWidth: true
            sourceComponent: details
        }
    }

    // Qt 6.4 fails to build a bound component once this file itself comes from another file's
    // component, so these stay unbound and the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: details

        ColumnLayout {
            spacing: 0

            CustomDivider {
                dashHeight: 2
                color: "#121212"
                Layout.fillWidth: true
                Layout.bottomMargin: 6
            }
            SalesLinesTable {
                lines: root.order ? root.order.orderDetailsList : null
                Layout.fillWidth: true
            }
            SalesSummaryRow {
                objectName: "subtotal"
                label: "Subtotal"
                value: root.order ? root.order.subTotal.text : "0.00"
                Layout.fillWidth: true
            }
            SalesSummaryRow {
                objectName: "discount"
                label: "Discount %-" + SalesWidgetRules.percent(root.order ? root.order.discountPercent : 0)
                value: root.order ? root.order.discountTotal.text : "0.00"
                Layout.fillWidth: true
            }
            SalesSummaryRow {
                objectName: "total"
                label: "Total "
                value: root.order ? root.order.totalAmount.text : "0.00"
                color: "black"
                textColor: "white"
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6

                Button {
                    objectName: "print"
                    text: "Print "
                    font.capitalization: Font.MixedCase
                    enabled: SalesWidgetRules.canPrint(root.status)
                    icon.source: "qrc:/Tillwise/assets/icons/printer.svg"
                    icon.color: "white"
                    Material.background: "#0277BD"
                    Material.foreground: "white"
                    Layout.preferredHeight: 40
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: root.printRequested()
                }
                Item {
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "load"
                    text: "Load"
                    font.capitalization: Font.MixedCase
                    enabled: SalesWidgetRules.canLoad(root.status)
                    icon.source: "qrc:/Tillwise/assets/icons/spinner.svg"
                    icon.color: "white"
                    Material.background: "#2E7D32"
                    Material.foreground: "white"
                    Layout.preferredHeight: 40
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: root.loadRequested()
                }
            }
        }
    }
    // qmllint enable unqualified
}
