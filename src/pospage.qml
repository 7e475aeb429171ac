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
            currentPage: root.phonePage
            onCurrentPageChanged: root.phonePage = currentPage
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
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 5 / 13
            }
            PanelRightPage {
                Layout.fillHeight: true
                Layout.fillWidth: true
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
