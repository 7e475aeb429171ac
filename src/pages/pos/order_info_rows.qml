pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tillwise

// Who the open order is for and where it stands: customer and contact, sale number and status,
// each row split three fifths to two fifths.
ColumnLayout {
    id: root

    required property OrderModel order
    property color iconColor: "#1E3A5F"
    // The bill shows the status in a small red box.
    property bool boxedStatus: false
    // Of each row's width, for the left cell.
    readonly property real leftShare: 3 / 5

    spacing: 4

    // Each row is split by hand: a cell never grows past its share, however long its text.
    Item {
        Layout.fillWidth: true
        implicitHeight: customerCell.implicitHeight

        InfoCell {
            id: customerCell

            width: parent.width * root.leftShare
            icon: "person"
            label: " Customer -"
            value: root.order ? root.order.customerName : ""
        }
        InfoCell {
            x: parent.width * root.leftShare
            width: parent.width * (1 - root.leftShare)
            icon: "phone"
            label: " "
            accessibleLabel: "Contact"
            value: root.order ? root.order.customerContact : ""
        }
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: orderCell.implicitHeight

        InfoCell {
            id: orderCell

            width: parent.width * root.leftShare
            icon: "receipt"
            label: " Order -"
            value: root.order ? root.order.saleNo : ""
        }
        InfoCell {
            x: parent.width * root.leftShare
            width: parent.width * (1 - root.leftShare)
            icon: "info"
            label: " Status - "
            value: root.order ? root.order.saleStatus.toUpperCase() : ""
            boxed: root.boxedStatus
        }
    }

    component InfoCell: RowLayout {
        id: cell

        required property string icon
        required property string label
        required property string value
        property bool boxed: false
        property string accessibleLabel: label.replace("-", "").trim()

        spacing: 2
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: cell.accessibleLabel + " " + cell.value

        SaleIcon {
            iconName: cell.icon
            color: root.iconColor
        }
        Label {
            text: cell.label
            font.pixelSize: 14
            font.bold: true
        }
        Label {
            objectName: "infoValue"
            visible: !cell.boxed
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: cell.value
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            visible: cell.boxed && cell.value.length > 0
            Layout.maximumWidth: boxedText.implicitWidth + 12
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            implicitHeight: boxedText.implicitHeight + 4
            radius: 4
            color: "#D32F2F"

            Label {
                id: boxedText

                objectName: "infoValue"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 8)
                text: cell.value
                color: "white"
                font.pixelSize: 12
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
}
