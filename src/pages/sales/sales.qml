import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The sales history: top bar, then the list alone on narrow windows or beside the drawer column on
// wide ones; every width offers the drawer as a slide-out panel too.
RoutePage {
    id: root

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height
    readonly property bool noTopBar: WidthClasses.isTinyLimit(windowWidth)
                                     || WidthClasses.isTinyHeightLimit(windowHeight)
    readonly property alias pageState: salesState
    readonly property alias body: layout.item
    readonly property alias drawer: drawer
    readonly property alias loadDialog: loadDialog
    readonly property alias printState: receipts

    Accessible.name: "Sales"

    background: Rectangle {
        color: "#CEE6FF"
    }

    SalesScreenState {
        id: salesState

        network: NetworkUtils
        navigator: Navigator
        pos: PosProvider
        onMessage: text => Toasts.showSnackBar(text, root)
    }

    // A panel left open must not float over the pages that cover this one.
    onVisibleChanged: {
        if (!visible)
            drawer.close();
    }

    header: Item {
        implicitHeight: 40

        TillwiseAppbar {
            visible: !root.noTopBar
            anchors.fill: parent
            title: "Sales"
            drawer: drawer
        }
    }

    ResponsiveLayout {
        id: layout

        anchors.fill: parent
        // A receipt's failure line sits below the page's content, never over its buttons.
        anchors.bottomMargin: failureBar.visible ? failureBar.height + 20 : 0
        tiny: Item {}
        phone: buildSalesPage
        tablet: buildSalesPage
        largeTablet: withDrawer
        computer: withDrawer
    }

    // These bodies read this file's ids and ResponsiveLayout builds them; Qt 6.4 cannot bind
    // components that another file builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: buildSalesPage

        SalesPage {
            pageState: salesState
            windowWidth: root.windowWidth
            onLoadRequested: order => loadDialog.ask(order)
            onPrintRequested: order => receipts.printCopy(order)
        }
    }

    Component {
        id: withDrawer

        // Drawer column and list share the width 3 : 10.
        RowLayout {
            id: row

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 3 / 13
            }
            SalesPage {
                pageState: salesState
                windowWidth: root.windowWidth
                onLoadRequested: order => loadDialog.ask(order)
                onPrintRequested: order => receipts.printCopy(order)
                Layout.fillHeight: true
                Layout.fillWidth: true
            }
        }
    }
    // qmllint enable unqualified

    // Reprints of past receipts, marked as copies.
    ReceiptPrintState {
        id: receipts

        capabilities: Capabilities
        network: NetworkUtils
        onPrinted: text => Toasts.showSnackBar(text, root)
    }

    ReceiptFailureBar {
        id: failureBar

        printState: receipts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
    }

    SalesLoadDialog {
        id: loadDialog

        onConfirmed: order => salesState.load(order)
    }

    Drawer {
        id: drawer

        width: Math.min(304, root.width * 0.85)
        height: root.height
        edge: Qt.LeftEdge
        interactive: root.visible

        DrawerPage {
            anchors.fill: parent
            routeName: root.routeName
            column: false
            onCloseRequested: drawer.close()
        }
    }
}
