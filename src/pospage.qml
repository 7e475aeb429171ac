import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The POS page: on wide windows the drawer, the catalogue and the order panel side by side; on
// narrow ones the catalogue, order panel and bill as pages to swipe between, with the drawer as a
// slide-out panel. The open order lives in PosProvider, so leaving and coming back shows it again.
RoutePage {
    id: root

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height
    readonly property bool wide: WidthClasses.isComputer(windowWidth)
                                 || WidthClasses.isLargeTablet(windowWidth)
    readonly property bool noTopBar: WidthClasses.isTinyLimit(windowWidth)
                                     || WidthClasses.isTinyHeightLimit(windowHeight)
    readonly property alias body: layout.item
    readonly property alias drawer: drawer
    // The swipe view's page storage: survives the view's re-creation on a change of width class.
    property int phonePage: 1
    // The panes of the body shown now; each registers itself when made.
    property PosPagePhone phone: null
    property PanelRightPage widePanel: null
    property PosPanelLeftLgPage wideCatalogue: null
    readonly property PanelRightPage orderPanel: phone ? phone.orderPanel : widePanel
    readonly property PosPanelLeftLgPage catalogue: phone ? phone.catalogue : wideCatalogue
    readonly property alias shortcuts: shortcuts
    readonly property alias wedge: wedge

    Accessible.name: "POS"

    // A panel left open must not float over the pages that cover this one.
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
            title: "POS"
            drawer: root.wide ? null : drawer
        }
    }

    // A keyboard-wedge scanner's code goes on the order whatever has the focus on this page.
    BarcodeEntry {
        id: scans

        pos: PosProvider
        toasts: Toasts
    }

    BarcodeWedge {
        id: wedge

        target: root.Window.window
        active: root.visible
        onScanned: code => scans.add(code)
    }

    PosShortcuts {
        id: shortcuts

        orderPanel: root.orderPanel
        catalogue: root.catalogue
        phone: root.phone
        stack: root.StackView.view
        active: root.visible
    }

    ResponsiveLayout {
        id: layout

        anchors.fill: parent
        tiny: Item {}
        phone: phoneView
        tablet: phoneView
        largeTablet: panes
        computer: panes
    }

    // These bodies read this file's ids and ResponsiveLayout builds them; Qt 6.4 cannot bind
    // components that another file builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: phoneView

        PosPagePhone {
            id: phoneBody

            currentPage: root.phonePage
            onCurrentPageChanged: root.phonePage = currentPage
            Component.onCompleted: root.phone = phoneBody
        }
    }

    Component {
        id: panes

        // Drawer, catalogue and order panel share the width 3 : 5 : 5.
        RowLayout {
            id: row

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 3 / 13
            }
            PosPanelLeftLgPage {
                id: wideCatalogue

                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 5 / 13
                Component.onCompleted: root.wideCatalogue = wideCatalogue
            }
            PanelRightPage {
                id: widePanel

                Layout.fillHeight: true
                Layout.fillWidth: true
                Component.onCompleted: root.widePanel = widePanel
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
}
