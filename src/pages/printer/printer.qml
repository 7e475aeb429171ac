import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The printer page: which printer receipts go to, the roll width, the cash drawer and printing
// after each bill, and the shop's header and footer on every receipt.
RoutePage {
    id: root

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height
    readonly property bool wide: WidthClasses.isComputer(windowWidth)
                                 || WidthClasses.isLargeTablet(windowWidth)
    readonly property bool noTopBar: WidthClasses.isTinyLimit(windowWidth)
                                     || WidthClasses.isTinyHeightLimit(windowHeight)
    readonly property alias pageState: printerState
    readonly property alias printState: receipts

    Accessible.name: "Printer"

    background: Rectangle {
        color: "#CEE6FF"
    }

    PrinterPageState {
        id: printerState
    }

    ReceiptPrintState {
        id: receipts

        onPrinted: text => Toasts.show(text)
    }

    onVisibleChanged: {
        if (!visible)
            drawer.close();
    }
    onWideChanged: if (wide) drawer.close()

    header: Item {
        implicitHeight: 40

        TillwiseAppbar {
            visible: !root.noTopBar
            anchors.fill: parent
            title: "Printer"
            drawer: root.wide ? null : drawer
        }
    }

    ResponsiveLayout {
        id: layout

        anchors.fill: parent
        tiny: Item {}
        phone: content
        tablet: content
        largeTablet: withDrawer
        computer: withDrawer
    }

    // These bodies read this file's ids and ResponsiveLayout builds them; Qt 6.4 cannot bind
    // components that another file builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: withDrawer

        RowLayout {
            id: row

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 3 / 13
            }
            Loader {
                Layout.fillHeight: true
                Layout.fillWidth: true
                sourceComponent: content
            }
        }
    }

    Component {
        id: content

        // The form scrolls; the problem line and the two buttons below it stay in view.
        ColumnLayout {
            spacing: 0

            Flickable {
                id: flick

                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: form.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: form

                    x: Math.max(12, (flick.width - width) / 2)
                    y: 12
                    width: Math.min(560, flick.width - 24)
                    spacing: 6

                    Heading {
                        text: "Receipt printer"
                    }
                    ComboBox {
                        id: kindBox

                        Layout.fillWidth: true
                        model: printerState.kinds
                        textRole: "label"
                        valueRole: "value"
                        Component.onCompleted: currentIndex = indexOfValue(printerState.kind)
                        onActivated: printerState.kind = currentValue
                        Accessible.name: "Printer kind"
                    }
                    RowLayout {
                        visible: printerState.network
                        Layout.fillWidth: true
                        spacing: 8

                        Field {
                            label: "Printer address"
                            placeholder: "192.168.1.50"
                            value: printerState.address
                            onEdited: text => printerState.address = text
                            Layout.fillWidth: true
                        }
                        Field {
                            label: "Port"
                            value: String(printerState.port)
                            numeric: true
                            onEdited: text => printerState.port = parseInt(text) || 0
                            Layout.preferredWidth: 90
                        }
                    }
                    Field {
                        visible: printerState.kind === "escpos-device"
                        label: "Device file"
                        placeholder: "/dev/usb/lp0"
                        value: printerState.device
                        onEdited: text => printerState.device = text
                        Layout.fillWidth: true
                    }
                    Field {
                        visible: printerState.kind === "pdf"
                        label: "PDF folder"
                        value: printerState.pdfFolder
                        onEdited: text => printerState.pdfFolder = text
                        Layout.fillWidth: true
                    }
                    Choice {
                        label: "Roll width"
                        first: "58 mm"
                        second: "80 mm"
                        firstChosen: printerState.width === 58
                        onChosen: isFirst => printerState.width = isFirst ? 58 : 80
                    }
                    Choice {
                        visible: printerState.paper
                        label: "Page"
                        first: "Receipt width"
                        second: "A4"
                        firstChosen: !printerState.a4
                        onChosen: isFirst => printerState.a4 = !isFirst
                    }
                    Switch {
                        visible: printerState.thermal
                        text: "Open the cash drawer for cash sales"
                        checked: printerState.drawerKick
                        onToggled: printerState.drawerKick = checked
                        Layout.fillWidth: true
                        Accessible.name: text
                        Accessible.onPressAction: toggle()
                    }
                    Switch {
                        text: "Print the receipt after each bill"
                        checked: printerState.autoPrint
                        onToggled: printerState.autoPrint = checked
                        Layout.fillWidth: true
                        Accessible.name: text
                        Accessible.onPressAction: toggle()
                    }

                    Heading {
                        text: "On every receipt"
                    }
                    Field {
                        label: "Shop name"
                        value: printerState.shopName
                        onEdited: text => printerState.shopName = text
                        Layout.fillWidth: true
                    }
                    Field {
                        label: "Shop address"
                        value: printerState.shopAddress
                        onEdited: text => printerState.shopAddress = text
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        Field {
                            label: "Phone"
                            value: printerState.shopPhone
                            onEdited: text => printerState.shopPhone = text
                            Layout.fillWidth: true
                        }
                        Field {
                            label: "GSTIN"
                            value: printerState.shopGstin
                            onEdited: text => printerState.shopGstin = text
                            Layout.fillWidth: true
                        }
                    }
                    Field {
                        label: "Footer"
                        placeholder: "Thank you, visit again"
                        value: printerState.footer
                        onEdited: text => printerState.footer = text
                        Layout.fillWidth: true
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: actions.implicitHeight + 12
                color: "#E3F2FD"

                ColumnLayout {
                    id: actions

                    x: Math.max(12, (parent.width - width) / 2)
                    y: 6
                    width: Math.min(560, parent.width - 24)
                    spacing: 4

                    Label {
                        visible: text !== ""
                        text: printerState.problem
                        color: "#C62828"
                        font.bold: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    ReceiptFailureBar {
                        printState: receipts
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        SaleButton {
                            text: "Save"
                            iconName: "done_all"
                            color: "#2E7D32"
                            onClicked: if (printerState.save()) Toasts.show("Printer settings saved")
                        }
                        SaleButton {
                            text: "Print test page"
                            iconName: "print"
                            color: "#1565C0"
                            enabled: !receipts.busy
                            // What is on the form is what gets tested.
                            onClicked: if (printerState.save()) receipts.printTestPage()
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    Drawer {
        id: drawer

        width: Math.min(304, root.width * 0.85)
        height: root.height
        edge: Qt.LeftEdge
        interactive: !root.wide && root.visible

        DrawerPage {
            anchors.fill: parent
            routeName: root.routeName
            column: false
            onCloseRequested: drawer.close()
        }
    }

    component Heading: Label {
        font.pixelSize: 18
        font.bold: true
        color: "#003366"
        Layout.topMargin: 8
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // A labelled text field that reports each edit; the state holds the value.
    component Field: ColumnLayout {
        id: field

        required property string label
        required property string value
        property string placeholder: ""
        property bool numeric: false

        signal edited(string text)

        spacing: 0

        Label {
            text: field.label
            font.pixelSize: 12
            color: "#37474F"
            Accessible.ignored: true
        }
        TextField {
            Layout.fillWidth: true
            text: field.value
            placeholderText: field.placeholder
            inputMethodHints: field.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
            validator: RegularExpressionValidator {
                regularExpression: field.numeric ? /[0-9]{0,5}/ : /.*/
            }
            selectByMouse: true
            onTextEdited: field.edited(text)
            Accessible.name: field.label
        }
    }

    // Two exclusive choices under a label.
    component Choice: RowLayout {
        id: choice

        required property string label
        required property string first
        required property string second
        required property bool firstChosen

        signal chosen(bool isFirst)

        spacing: 8

        Label {
            text: choice.label
            color: "#37474F"
            Layout.preferredWidth: 90
        }
        RadioButton {
            text: choice.first
            checked: choice.firstChosen
            onClicked: choice.chosen(true)
            Accessible.name: text
            Accessible.onPressAction: clicked()
        }
        RadioButton {
            text: choice.second
            checked: !choice.firstChosen
            onClicked: choice.chosen(false)
            Accessible.name: text
            Accessible.onPressAction: clicked()
        }
    }
}
