pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The order panel: the open order's customer, lines and totals, with the controls that change it.
// Everything it shows is PosProvider's open order; each change asks the panel's state first.
Rectangle {
    id: root

    readonly property PanelRightPageState pageState: panelState
    readonly property OrderModel order: PosProvider.order
    readonly property alias warningDialog: warningDialog
    readonly property alias cancelDialog: cancelDialog
    readonly property alias removeDialog: removeDialog
    readonly property alias newOrderSheet: newOrderSheet
    readonly property alias lines: linesScrollController
    readonly property alias barcodeField: barcodeField
    readonly property alias cameraScan: cameraScan

    color: "#E3F2FD"

    Accessible.role: Accessible.Pane
    Accessible.name: "Order panel"

    PanelRightPageState {
        id: panelState

        pos: PosProvider
        toasts: Toasts
    }

    ScannerSettings {
        id: scannerSettings
    }

    // "New Order  ": with a live draft only the warning, otherwise the new-order sheet.
    function newOrder() {
        if (panelState.draft)
            warningDialog.open();
        else
            newOrderSheet.open();
    }

    function openBill() {
        Navigator.pushNamed("/generatebill");
    }

    // The scan button: the camera view, whose first code goes the way of a typed one. Without a
    // camera the button says so and nothing opens.
    function scanBarcodeNormal() {
        if (scannerSettings.cameraAvailable)
            cameraScan.open();
    }

    function focusBarcode() {
        barcodeField.forceActiveFocus();
    }

    // The selected line, for the keyboard: +, - and Delete act on it like its own buttons.
    function selectedServiceId(): int {
        const row = linesScrollController.currentIndex;
        if (!root.order || row < 0 || row >= linesScrollController.count)
            return 0;
        const line = root.order.orderDetailsList.get(row);
        return line ? line.serviceId : 0;
    }

    function moveSelection(step: int) {
        if (linesScrollController.count > 0)
            linesScrollController.currentIndex = Math.max(0, Math.min(linesScrollController.count - 1,
                                                          linesScrollController.currentIndex + step));
    }

    function increaseSelected() {
        const id = selectedServiceId();
        if (id !== 0)
            panelState._addItems(id);
    }

    function decreaseSelected() {
        const id = selectedServiceId();
        if (id !== 0)
            panelState._decreaseItem(id);
    }

    function removeSelected() {
        const id = selectedServiceId();
        if (id !== 0) {
            removeDialog.serviceId = id;
            removeDialog.open();
        }
    }

    // A window too short for the whole panel keeps "Cancel Order  " and "Generate Bill  " at its
    // bottom, in reach without scrolling; the rest scrolls above them.
    PinnedActionsView {
        anchors.fill: parent
        actions: actionRow
        color: root.color

        // Date and "New Order  "
        RowLayout {
            Layout.fillWidth: true

            Label {
                text: "Date-"
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                objectName: "openedDate"
                Layout.fillWidth: true
                text: panelState.openedDate
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            SaleButton {
                text: "New Order  "
                iconName: "add"
                color: "#1565C0"
                shortcutHint: "F2"
                onClicked: root.newOrder()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: "#90A4AE"
        }

        OrderInfoRows {
            Layout.fillWidth: true
            order: root.order
        }

        Item {
            visible: Platform.isWindows
            implicitHeight: 5
        }

        // A code typed by hand (or by a scanner when this field has the focus).
        TextField {
            id: barcodeField

            objectName: "barcodeField"
            Layout.fillWidth: true
            implicitHeight: 36
            topPadding: 6
            bottomPadding: 6
            placeholderText: "Barcode"
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferNumbers
            validator: RegularExpressionValidator {
                regularExpression: /[0-9A-Za-z]{0,32}/
            }
            background: Rectangle {
                color: "white"
                radius: 4
                border.width: barcodeField.activeFocus ? 2 : 1
                border.color: barcodeField.activeFocus ? "#1565C0" : "#90A4AE"
            }
            Accessible.name: "Barcode"
            ToolTip.text: "Type a barcode and press Enter (F3)"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onAccepted: {
                panelState._addItemsByBarcode(text);
                clear();
                forceActiveFocus();
            }
        }

        // The camera scan, offered where there is a camera to scan with.
        Button {
            id: scanButton

            visible: Platform.isAndroid || scannerSettings.camera
            Layout.fillWidth: true
            implicitHeight: 64
            Material.background: "#2E7D32"
            Material.foreground: "white"
            Accessible.name: "Barcode/QrCode Scan"
            Accessible.onPressAction: clicked()
            onClicked: root.scanBarcodeNormal()

            contentItem: RowLayout {
                spacing: 12

                Item {
                    Layout.fillWidth: true
                }
                SaleIcon {
                    iconName: "barcode"
                    color: "white"
                    sourceSize.width: 32
                    sourceSize.height: 32
                }
                ColumnLayout {
                    spacing: 0
                    Label {
                        text: "Barcode/QrCode Scan"
                        color: "white"
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Label {
                        text: scanButton.visible && !scannerSettings.cameraAvailable
                              ? "No camera found" : "Click here for camera scan"
                        color: "white"
                        font.pixelSize: 15
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }

        // Headings stay in place while the lines below them scroll.
        LineRow {
            Layout.fillWidth: true
            heading: true
        }

        ListView {
            id: linesScrollController

            objectName: "lines"
            Layout.fillWidth: true
            // The lines scroll in their own 220; the panel scrolls as a whole on short windows.
            Layout.preferredHeight: 220
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.order ? root.order.orderDetailsList : null
            ScrollBar.vertical: ScrollBar {}

            Rectangle {
                anchors.fill: parent
                z: -1
                color: "white"
            }

            delegate: LineRow {
                id: lineDelegate

                required property int index
                required property int serviceId
                required property string serviceName
                required property int servicesQuantity
                required property money price
                required property money amount

                width: ListView.view.width
                selected: ListView.isCurrentItem
                lineServiceId: serviceId
                onPicked: linesScrollController.currentIndex = lineDelegate.index
                itemText: serviceName
                qtyText: String(servicesQuantity)
                priceText: price.text
                totalText: amount.text
            }
        }

        SummaryRow {
            Layout.fillWidth: true
            color: "black"
            label: "Subtotal"
            value: root.order ? root.order.subTotal.text : "0.00"
        }
        SummaryRow {
            Layout.fillWidth: true
            color: "black"
            label: "TAX "
            value: root.order ? root.order.taxAmount.text : "0.00"
        }
        SummaryRow {
            Layout.fillWidth: true
            color: "black"
            label: "Discount(" + SaleFormat.percent(root.order ? root.order.discountPercent : 0)
                   + " %) "
            value: root.order ? root.order.discountTotal.text : "0.00"
        }
        SummaryRow {
            Layout.fillWidth: true
            color: "black"
            label: "Total "
            value: root.order ? root.order.totalAmount.text : "0.00"
        }
    }

    RowLayout {
        id: actionRow

        anchors.fill: parent
        spacing: 8

        SaleButton {
            Layout.fillWidth: true
            text: "Cancel Order  "
            iconName: "cancel"
            color: "#C62828"
            // Only a draft can be cancelled; a billed sale stays in the books.
            enabled: panelState.draft
            onClicked: cancelDialog.open()
        }
        SaleButton {
            Layout.fillWidth: true
            text: "Generate Bill  "
            iconName: "file"
            color: "#2E7D32"
            shortcutHint: "F9"
            onClicked: root.openBill()
        }
    }

    SaleDialog {
        id: warningDialog

        heading: "Warning"
        body: "Please cancel or complete this live order?"
        dismissText: "Ok"
    }

    SaleDialog {
        id: cancelDialog

        heading: "Cancel this order"
        body: "Would you like to cancel this live order?"
        confirmText: "Yes"
        onConfirmed: panelState._cancelOrder()
    }

    SaleDialog {
        id: removeDialog

        // The line whose cross opened the dialog.
        property int serviceId: 0

        heading: "Remove this Item"
        body: "Would you like to remove this item from order?"
        confirmText: "Yes"
        onConfirmed: panelState._removeItem(serviceId)
    }

    NewOrderSheet {
        id: newOrderSheet
    }

    CameraScanView {
        id: cameraScan

        onScanned: code => {
            haptics.mediumImpact();
            panelState._addItemsByBarcode(code);
        }
    }

    Haptics {
        id: haptics
    }

    // A line of the table, or with `heading` its column headings: Item, Qty., Price, Total, Act.
    component LineRow: Rectangle {
        id: line

        property bool heading: false
        property bool selected: false

        // A tap on the line, not on one of its buttons: it becomes the selected line.
        signal picked()
        property int lineServiceId: 0
        property string itemText: "Item"
        property string qtyText: "Qty."
        property string priceText: "Price"
        property string totalText: "Total"

        implicitHeight: heading ? 30 : Math.max(44, itemLabel.implicitHeight + 10)
        color: heading ? "#212121" : selected ? "#FFF8E1" : "white"

        Accessible.role: heading ? Accessible.ColumnHeader : Accessible.Row
        Accessible.name: heading ? "Headings" : line.itemText

        TapHandler {
            enabled: !line.heading
            onTapped: line.picked()
        }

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

                Layout.preferredWidth: 110
                Layout.maximumWidth: 110
                text: line.itemText
                color: line.heading ? "white" : "black"
                font.pixelSize: line.heading ? 14 : 13
                font.italic: line.heading
                font.bold: line.heading
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: false
                Layout.preferredWidth: 80
                spacing: 0

                Label {
                    visible: line.heading
                    Layout.preferredWidth: 80
                    text: line.qtyText
                    color: "white"
                    font.italic: true
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
                SquareButton {
                    visible: !line.heading
                    iconName: "remove"
                    color: "#C62828"
                    text: "Decrease " + line.itemText
                    shortcutHint: "-"
                    onClicked: panelState._decreaseItem(line.lineServiceId)
                }
                Label {
                    visible: !line.heading
                    Layout.preferredWidth: 30
                    text: line.qtyText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 14
                }
                SquareButton {
                    visible: !line.heading
                    iconName: "add"
                    color: "#2E7D32"
                    text: "Increase " + line.itemText
                    shortcutHint: "+"
                    onClicked: panelState._addItems(line.lineServiceId)
                }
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
                color: line.heading ? "white" : "black"
                font.italic: line.heading
                font.bold: line.heading
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
            }
            Item {
                Layout.preferredWidth: 34
                Layout.fillHeight: true

                Label {
                    visible: line.heading
                    anchors.centerIn: parent
                    text: "Act"
                    color: "white"
                    font.italic: true
                    font.bold: true
                }
                SquareButton {
                    visible: !line.heading
                    anchors.centerIn: parent
                    iconName: "close"
                    color: "#C62828"
                    text: "Remove " + line.itemText
                    shortcutHint: "Delete"
                    onClicked: {
                        removeDialog.serviceId = line.lineServiceId;
                        removeDialog.open();
                    }
                }
            }
        }
    }

    // The small square buttons of a line.
    component SquareButton: AbstractButton {
        id: square

        required property string iconName
        property color color: "grey"
        // The key that does the same to the selected line.
        property string shortcutHint: ""

        implicitWidth: 25
        implicitHeight: 25
        Accessible.role: Accessible.Button
        Accessible.name: square.text
        Accessible.onPressAction: square.clicked()
        ToolTip.text: square.shortcutHint.length > 0
                      ? square.text + " (selected line: " + square.shortcutHint + ")" : ""
        ToolTip.visible: square.hovered && ToolTip.text.length > 0
        ToolTip.delay: 600

        background: Rectangle {
            radius: 3
            color: square.down ? Qt.darker(square.color, 1.3) : square.color
        }
        contentItem: Item {
            SaleIcon {
                anchors.centerIn: parent
                iconName: square.iconName
                color: "white"
                sourceSize.width: 18
                sourceSize.height: 18
            }
        }
    }
}
