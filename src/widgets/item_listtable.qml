pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// The bill: customer and order rows, the lines under fixed headings, the four figures with the
// discount choice, and the pay-type choice. Every part follows the open order as it changes.
ColumnLayout {
    id: root

    readonly property OrderModel order: PosProvider.order
    // Discount and pay type may be chosen (the order is a draft).
    property bool changesAllowed: false
    // The pay-type choice; a back end that takes tenders has the bill page's tender section instead.
    property bool payTypeShown: true
    readonly property alias lines: linesView

    spacing: 6

    function _addDiscount(percent: real) {
        PosProvider.addDiscountToOrder(percent);
    }

    function _addPayType(payType: string) {
        PosProvider.addPayType(payType);
    }

    OrderInfoRows {
        Layout.fillWidth: true
        order: root.order
        iconColor: "grey"
        boxedStatus: true
    }

    BillLine {
        Layout.fillWidth: true
        heading: true
    }

    ListView {
        id: linesView

        objectName: "billLines"
        Layout.fillWidth: true
        Layout.preferredHeight: 220
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.order ? root.order.orderDetailsList : null
        ScrollBar.vertical: ScrollBar {}

        delegate: BillLine {
            required property string serviceName
            required property int servicesQuantity
            required property money price
            required property money amount

            width: ListView.view.width
            itemText: serviceName
            qtyText: String(servicesQuantity)
            priceText: price.text
            totalText: amount.text
        }
    }

    SummaryRow {
        Layout.fillWidth: true
        color: "#9E9E9E"
        label: "Subtotal"
        value: root.order ? root.order.subTotal.text : "0.00"
    }
    SummaryRow {
        Layout.fillWidth: true
        color: "#9E9E9E"
        label: "TAX "
        value: root.order ? root.order.taxAmount.text : "0.00"
    }
    SummaryRow {
        objectName: "discountRow"
        Layout.fillWidth: true
        implicitHeight: 44
        color: "#9E9E9E"
        label: "Discount(%) "
        value: root.order ? root.order.discountTotal.text : "0.00"

        Repeater {
            model: [0, 10, 20]

            ChoiceButton {
                required property int modelData

                text: modelData + "%"
                implicitWidth: 40
                implicitHeight: 40
                chosen: root.order !== null && root.order.discountPercent === modelData
                onClicked: root._addDiscount(modelData)
            }
        }
    }
    SummaryRow {
        Layout.fillWidth: true
        color: "#9E9E9E"
        label: "Total "
        value: root.order ? root.order.totalAmount.text : "0.00"
    }

    RowLayout {
        visible: root.payTypeShown
        Layout.fillWidth: true
        Layout.preferredHeight: 50
        spacing: 6

        Label {
            text: "Pay By "
            font.pixelSize: 24
            font.bold: true
        }
        Repeater {
            model: [{label: "Cash", type: "cash"}, {label: "Card", type: "card"},
                {label: "Upi", type: "upi"}]

            ChoiceButton {
                required property var modelData

                Layout.fillWidth: true
                Layout.maximumWidth: 90
                text: modelData.label
                chosen: root.order !== null && root.order.payType === modelData.type
                onClicked: root._addPayType(modelData.type)
            }
        }
    }

    // A discount or pay-type button; the chosen one is filled red with a thin white border.
    component ChoiceButton: Button {
        id: choice

        property bool chosen: false

        enabled: root.changesAllowed
        padding: 0
        leftPadding: 2
        rightPadding: 2
        font.capitalization: Font.MixedCase
        font.bold: true
        checkable: false
        Accessible.role: Accessible.Button
        Accessible.name: choice.text
        Accessible.checkable: true
        Accessible.checked: choice.chosen
        Accessible.onPressAction: choice.clicked()
        Material.foreground: choice.chosen ? "white" : "black"

        // The choice stays marked after the bill, when the buttons are off.
        background: Rectangle {
            implicitWidth: 40
            implicitHeight: 36
            radius: 3
            color: choice.chosen ? (choice.enabled ? "red" : "#E57373")
                                 : (choice.enabled ? "#EEEEEE" : "#D6D6D6")
            border.color: choice.chosen ? "white" : "#BDBDBD"
            border.width: 1
        }
        contentItem: Label {
            text: choice.text
            font: choice.font
            color: choice.chosen ? "white" : (choice.enabled ? "black" : "#757575")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // A line of the bill, or with `heading` its column headings: Item, Qty., Price, Total.
    component BillLine: Rectangle {
        id: line

        property bool heading: false
        property string itemText: "Item"
        property string qtyText: "Qty."
        property string priceText: "Price"
        property string totalText: "Total"

        implicitHeight: heading ? 30 : Math.max(36, itemLabel.implicitHeight + 10)
        color: heading ? "#757575" : "white"

        Accessible.role: heading ? Accessible.ColumnHeader : Accessible.Row
        Accessible.name: heading ? "Headings" : line.itemText

        Rectangle {
            visible: !line.heading
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#ECEFF1"
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 4

            Label {
                id: itemLabel

                Layout.preferredWidth: 150
                Layout.maximumWidth: 150
                text: line.itemText
                color: line.heading ? "white" : "black"
                font.pixelSize: line.heading ? 14 : 13
                font.italic: line.heading
                font.bold: line.heading
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Label {
                Layout.preferredWidth: 40
                text: line.qtyText
                color: line.heading ? "white" : "black"
                font.italic: line.heading
                font.bold: line.heading
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: line.priceText
                color: line.heading ? "white" : "black"
                font.italic: line.heading
                font.bold: line.heading
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }
            Label {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: line.totalText
                color: line.heading ? "white" : "red"
                font.italic: line.heading
                font.bold: true
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }
        }
    }
}
