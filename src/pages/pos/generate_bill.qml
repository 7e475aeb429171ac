import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The bill page: the open order as a bill, the discount and pay-type choice, and the bill call.
// Wide windows show it beside the drawer and the catalogue; narrow ones show the bill alone.
RoutePage {
    id: root

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property bool wide: WidthClasses.isComputer(windowWidth)
                                 || WidthClasses.isLargeTablet(windowWidth)
    readonly property GenerateBillState pageState: billState
    readonly property ReceiptPrintState printState: receipts
    readonly property BusinessCustomer businessCustomer: buyerState
    readonly property TenderState tenderState: tenderModel
    readonly property alias confirmDialog: confirmDialog
    readonly property alias body: layout.item

    Accessible.name: "Generate Bill"
    background: Rectangle {
        color: "#E3F2FD"
    }

    GenerateBillState {
        id: billState

        pos: PosProvider
        toasts: Toasts
        receipts: receipts
        buyer: buyerState
        tenders: tenderModel
    }

    TenderState {
        id: tenderModel

        pos: PosProvider
        capabilities: Capabilities
    }

    BusinessCustomer {
        id: buyerState

        capabilities: Capabilities
    }

    ReceiptPrintState {
        id: receipts

        capabilities: Capabilities
        network: NetworkUtils
        onPrinted: text => Toasts.show(text)
    }

    // The content is chosen when the page is shown or resized, not on every change of the order.
    onVisibleChanged: if (visible) billState.buildGenarateBill()
    onWidthChanged: billState.buildGenarateBill()

    header: Item {
        implicitHeight: 40

        TillwiseAppbar {
            id: appbar

            visible: root.wide
            anchors.fill: parent
            title: "Generate Bill"
        }
        ToolButton {
            // The usual way back to the page this one was opened over.
            visible: appbar.visible && AppbarShared.automaticallyImplyLeading
                     && root.StackView.index > 0
            width: 40
            height: 40
            display: AbstractButton.IconOnly
            text: "Back"
            icon.source: "qrc:/Tillwise/pages/pos/icons/arrow_back.svg"
            icon.color: "white"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: Navigator.pop()
        }
    }

    ResponsiveLayout {
        id: layout

        anchors.fill: parent
        // A receipt's failure line sits below the page's content, never over its buttons.
        anchors.bottomMargin: failureBar.visible ? failureBar.height + 20 : 0
        tiny: Item {}
        phone: billContent
        tablet: billContent
        largeTablet: panes
        computer: panes
    }

    // These bodies read this file's ids and ResponsiveLayout builds them; Qt 6.4 cannot bind
    // components that another file builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: panes

        RowLayout {
            id: row

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 3 / 13
            }
            PosPanelLeftLgPage {
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 5 / 13
            }
            Loader {
                Layout.fillHeight: true
                Layout.fillWidth: true
                sourceComponent: billContent
            }
        }
    }

    Component {
        id: billContent

        // The bill, its dashed rule and the action row scroll as one column. A window too short for
        // the whole bill keeps the action row at its bottom, in reach without scrolling.
        Rectangle {
            id: billBody

            color: "#E3F2FD"

            PinnedActionsView {
                anchors.fill: parent
                actions: actionRow
                showActions: billState.content === GenerateBillState.Bill
                padding: 10
                spacing: 8
                color: billBody.color

                Label {
                    Layout.fillWidth: true
                    text: "Generate Bill"
                    font.pixelSize: 24
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                CustomDivider {
                    Layout.fillWidth: true
                    dashHeight: 2
                    color: "#121212"
                }

                MessageBox {
                    visible: billState.content === GenerateBillState.NoOrder
                    Layout.fillWidth: true
                    title: "No order is found"
                    text: "Please swipe left to create an order"
                }
                MessageBox {
                    visible: billState.content === GenerateBillState.NoItems
                    Layout.fillWidth: true
                    title: "No items in the order"
                    text: "Please add items to the order"
                }

                ItemListTable {
                    visible: billState.content === GenerateBillState.Bill
                    Layout.fillWidth: true
                    changesAllowed: billState.changesAllowed
                    payTypeShown: !tenderModel.offered
                }
                TenderSection {
                    visible: billState.content === GenerateBillState.Bill && tenderModel.offered
                    Layout.fillWidth: true
                    tenders: tenderModel
                    changesAllowed: billState.changesAllowed
                }
                BusinessCustomerSection {
                    visible: billState.content === GenerateBillState.Bill && buyerState.offered
                    Layout.fillWidth: true
                    customer: buyerState
                    changesAllowed: billState.changesAllowed
                }
                CustomDivider {
                    visible: billState.content === GenerateBillState.Bill
                    Layout.fillWidth: true
                    dashHeight: 2
                    color: "#121212"
                }
                Label {
                    id: refusalLine

                    visible: billState.refusal !== ""
                    Layout.fillWidth: true
                    text: billState.refusal
                    color: "#C62828"
                    font.pixelSize: 16
                    font.bold: true
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: refusalLine.text
                }
            }

            RowLayout {
                id: actionRow

                anchors.fill: parent

                Item {
                    Layout.fillWidth: true
                }
                SaleButton {
                    text: "Confirm Order  "
                    iconName: "done_all"
                    color: "#2E7D32"
                    enabled: billState.canConfirm
                    onClicked: confirmDialog.open()
                }
                Item {
                    Layout.fillWidth: true
                }
                SaleButton {
                    text: "Print "
                    iconName: "print"
                    color: "#1565C0"
                    enabled: billState.canPrint && !receipts.busy
                    onClicked: receipts.print(PosProvider.order)
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
    // qmllint enable unqualified

    ReceiptFailureBar {
        id: failureBar

        printState: receipts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
    }

    SaleDialog {
        id: confirmDialog

        heading: "Confirm this order"
        body: "Would you like to generate bill of this live order?"
        confirmText: "Yes"
        onConfirmed: billState._generateBill()
    }

    // A message drawn in the page, not as a pop-up: a red title and a plain text.
    component MessageBox: Pane {
        id: box

        required property string title
        required property string text

        Material.elevation: 2
        padding: 20
        Accessible.role: Accessible.AlertMessage
        Accessible.name: box.title

        ColumnLayout {
            anchors.fill: parent
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: box.title
                color: "red"
                font.pixelSize: 25
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Label {
                Layout.fillWidth: true
                text: box.text
                font.pixelSize: 16
                wrapMode: Text.WordWrap
            }
        }
    }
}
