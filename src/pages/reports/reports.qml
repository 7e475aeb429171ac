import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The reports page: the X report of the business day so far, refreshed on request, and the Z
// report that closes the day, taken after a confirmation. What became of a Z shows in a line above
// the report: a refusal in red, never as done.
RoutePage {
    id: root

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height
    readonly property bool wide: WidthClasses.isComputer(windowWidth)
                                 || WidthClasses.isLargeTablet(windowWidth)
    readonly property bool noTopBar: WidthClasses.isTinyLimit(windowWidth)
                                     || WidthClasses.isTinyHeightLimit(windowHeight)
    readonly property alias pageState: reports
    readonly property alias zDialog: zDialog

    Accessible.name: "Reports"

    ReportsPageState {
        id: reports

        network: NetworkUtils
        Component.onCompleted: reload()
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
            title: "Reports"
            drawer: root.wide ? null : drawer
        }
    }

    ResponsiveLayout {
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

        ColumnLayout {
            spacing: 0

            // The two actions and what became of the last Z stay in view; the report scrolls.
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 8

                Button {
                    text: "Refresh X report"
                    enabled: !reports.loading && !reports.takingZ
                    onClicked: reports.reload()
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                }
                Button {
                    text: "Take Z report"
                    highlighted: true
                    enabled: !reports.loading && !reports.takingZ
                    onClicked: zDialog.open()
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                }
                BusyIndicator {
                    running: reports.loading || reports.takingZ
                    visible: running
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            Label {
                objectName: "zText"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                visible: text.length > 0
                text: reports.zText
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: reports.zFailed ? "#c0392b" : "#1e7d32"
                Accessible.name: text
            }
            Label {
                objectName: "failureText"
                Layout.fillWidth: true
                Layout.margins: 12
                visible: text.length > 0 && !reports.hasReport
                text: reports.failureText
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: "#c0392b"
                Accessible.name: text
            }

            Flickable {
                id: flick

                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: report.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: report

                    x: Math.max(12, (flick.width - width) / 2)
                    y: 12
                    width: Math.min(760, flick.width - 24)
                    spacing: 14

                    Label {
                        Layout.fillWidth: true
                        visible: reports.hasReport
                        text: reports.title
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: "#453658"
                        wrapMode: Text.WordWrap
                    }
                    Repeater {
                        model: reports.sections

                        ReportSection {
                            required property var modelData

                            Layout.fillWidth: true
                            title: modelData.title
                            columns: modelData.columns
                            rows: modelData.rows
                        }
                    }
                }
            }
        }
    }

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

    SaleDialog {
        id: zDialog

        heading: "Take the Z report?"
        body: "This closes today's business day: what is sold after it belongs to the next day. "
              + "A closed day cannot be opened again."
        confirmText: "Yes"
        onConfirmed: reports.takeZ()
    }
}
