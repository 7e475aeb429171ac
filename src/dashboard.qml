import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The home page: top bar, then the tiles alone on narrow windows or beside the drawer column on
// wide ones; narrow windows offer the drawer as a slide-out panel.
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
    readonly property alias summary: summaryState

    Accessible.name: "Dashboard"

    // A panel left open must not float over the pages that cover this one.
    onVisibleChanged: {
        if (!visible)
            drawer.close();
    }

    // Asks for the figures while the page shows, whichever body draws them.
    DashboardSummaryState {
        id: summaryState

        network: NetworkUtils
        capabilities: Capabilities
        active: root.visible
    }

    header: Item {
        implicitHeight: 40

        TillwiseAppbar {
            visible: !root.noTopBar
            anchors.fill: parent
            title: "Dashboard"
            drawer: root.wide ? null : drawer
        }
    }

    ResponsiveLayout {
        id: layout

        anchors.fill: parent
        tiny: Item {}
        phone: mobile
        tablet: mobile
        largeTablet: large
        computer: large
    }

    // These components read this file's ids, and other Loaders build them. Qt 6.4 cannot bind such
    // components to their file (a bound one fails once another Loader builds it), so the lint's
    // unqualified-access check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: mobile

        DashboardMobile {
            summary: root.summary
        }
    }

    Component {
        id: large

        // Drawer column and tiles share the width 3 : 10.
        RowLayout {
            id: row

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: row.width * 3 / 13
            }
            DashboardLarge {
                summary: root.summary
                Layout.fillHeight: true
                Layout.fillWidth: true
            }
        }
    }

    onWideChanged: if (wide) drawer.close()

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
    // qmllint enable unqualified
}
