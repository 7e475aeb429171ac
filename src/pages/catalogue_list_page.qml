import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// A catalogue list page: top bar, a dark header with the count, "Add" and the search box, then
// the paged list (or the search's results in its place), with the drawer beside it on wide
// windows; every width offers it as a slide-out panel too.
RoutePage {
    id: root

    // `title` (the page's) names the page in the top bar.
    // The records' noun after the count: "12 Categories".
    required property string countNoun
    required property string searchHint
    required property string iconName
    // The page's CatalogueListState.
    required property var listState
    // One row, given `modelData` (the record) and `index`.
    required property Component row
    property real rowHeight: 50
    // Products show a plain circular indicator; categories the loader figure.
    property bool circularIndicator: false
    property string emptyText: "Nothing here yet."

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height
    readonly property bool wide: WidthClasses.isComputer(windowWidth) || WidthClasses.isLargeTablet(windowWidth)
    readonly property bool noTopBar: WidthClasses.isTinyLimit(windowWidth) || WidthClasses.isTinyHeightLimit(windowHeight)
    readonly property alias drawer: drawer
    // The page's body: header, search box and list.
    readonly property Component pageBody: narrowBody

    signal addRequested

    Accessible.name: title

    onVisibleChanged: {
        if (!visible)
            drawer.close();
    }

    header: Item {
        implicitHeight: 40

        TillwiseAppbar {
            visible: !root.noTopBar
            anchors.fill: parent
            title: root.title
            drawer: drawer
        }
    }

    ResponsiveLayout {
        anchors.fill: parent
        tiny: Item {
        }
        phone: narrowBody
        tablet: narrowBody
        largeTablet: wideBody
        computer: wideBody
    }

    // These bodies read this file's ids and ResponsiveLayout builds them; Qt 6.4 cannot bind
    // components that another file builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: wideBody

        // Drawer column and list share the width 3 : 10.
        RowLayout {
            id: wideRow

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: wideRow.width * 3 / 13
            }
            Loader {
                sourceComponent: narrowBody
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
        interactive: root.visible

        DrawerPage {
            anchors.fill: parent
            routeName: root.routeName
            column: false
            onCloseRequested: drawer.close()
        }
    }

    component Indicator: Item {
        id: indicator

        property bool circular: false

        implicitWidth: 70
        implicitHeight: 70

        AnimatedLoader {
            visible: !indicator.circular
            anchors.centerIn: parent
        }
        BusyIndicator {
            visible: indicator.circular
            running: visible
            anchors.centerIn: parent
            width: 48
            height: 48
            Material.accent: "#FF3D00"
            Accessible.name: "Loading"
        }
    }

    // A line that says a load failed, with a button to try again.
    component Failure: ColumnLayout {
        id: failure

        signal retry

        spacing: 8

        Label {
            text: "Could not load the list."
            color: "#B71C1C"
            font.pixelSize: 16
            Layout.alignment: Qt.AlignHCenter
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Button {
            text: "Retry"
            font.capitalization: Font.MixedCase
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: failure.retry()
        }
    }

    // qmllint disable unqualified
    Component {
        id: narrowBody

        ColumnLayout {
            id: body

            readonly property var pages: root.listState.list
            readonly property var found: root.listState.searchResults

            spacing: 0

            // The dark band with the count and "Add"; the search box lies across its lower edge.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 90

                Rectangle {
                    id: band

                    width: parent.width
                    height: 70
                    radius: 16
                    color: "#1A237E"

                    // Square upper corners: only the lower ones are rounded.
                    Rectangle {
                        width: parent.width
                        height: parent.radius
                        color: parent.color
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        anchors.bottomMargin: 16
                        spacing: 10

                        Image {
                            source: "qrc:/Tillwise/assets/icons/catalogue/" + root.iconName + ".svg"
                            sourceSize.width: 26
                            sourceSize.height: 26
                        }
                        Label {
                            text: body.pages.totalCount + " " + root.countNoun
                            color: "white"
                            font.pixelSize: 20
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Button {
                            text: "Add"
                            icon.source: "qrc:/Tillwise/assets/icons/catalogue/add.svg"
                            icon.color: "#1A237E"
                            font.capitalization: Font.MixedCase
                            Material.background: "white"
                            Material.foreground: "#1A237E"
                            Layout.preferredHeight: 44
                            Accessible.name: text
                            Accessible.onPressAction: clicked()
                            onClicked: root.addRequested()
                        }
                    }
                }

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: band.height - height / 2
                    width: Math.min(root.windowWidth / 2, parent.width - 20)
                    height: 35
                    radius: height / 2
                    color: "white"
                    border.color: "#C5CAE9"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 4
                        spacing: 4

                        Image {
                            source: "qrc:/Tillwise/assets/icons/catalogue/search.svg"
                            sourceSize.width: 20
                            sourceSize.height: 20
                        }
                        TextField {
                            id: search

                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            placeholderText: root.searchHint
                            maximumLength: 25
                            topPadding: 0
                            bottomPadding: 0
                            leftPadding: 4
                            verticalAlignment: TextInput.AlignVCenter
                            font.pixelSize: 15
                            background: Item {
                            }
                            text: root.listState.searchText
                            Accessible.name: root.searchHint
                            onTextEdited: root.listState.searchText = text
                        }
                        ToolButton {
                            Layout.preferredWidth: 30
                            Layout.preferredHeight: 30
                            padding: 4
                            display: AbstractButton.IconOnly
                            text: "Clear search"
                            icon.source: "qrc:/Tillwise/assets/icons/close.svg"
                            icon.color: "#616161"
                            icon.width: 16
                            icon.height: 16
                            Accessible.name: text
                            Accessible.onPressAction: clicked()
                            onClicked: root.listState.searchText = ""
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 30
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                ListView {
                    id: pagedView

                    objectName: "pagedList"
                    anchors.fill: parent
                    visible: !root.listState.searching && body.pages.count > 0
                    model: body.pages
                    delegate: root.row
                    reuseItems: false
                    // Sideways drags belong to the rows (swipe to delete), never to the list.
                    flickableDirection: Flickable.VerticalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                    }
                    // Dragging the list hides the on-screen keyboard. Qt 6.4 types Qt.inputMethod as a
                    // plain QObject, so the lint cannot see hide().
                    onMovementStarted: Qt.inputMethod.hide() // qmllint disable type

                    Connections {
                        target: root.listState

                        function onRecordAdded() {
                            pagedView.positionViewAtBeginning();
                        }
                    }

                    ListEndWatch {
                        view: pagedView
                        rows: body.pages.count
                        automatic: body.pages.error === ""
                        onReachedEnd: body.pages.fetchMore()
                    }

                    footer: Item {
                        width: pagedView.width
                        height: footerFailure.visible ? footerFailure.implicitHeight + 16 : footerLoader.visible ? footerLoader.implicitHeight + 16 : 0

                        Indicator {
                            id: footerLoader

                            circular: root.circularIndicator
                            anchors.centerIn: parent
                            visible: body.pages.loading && body.pages.ready
                        }
                        Failure {
                            id: footerFailure

                            anchors.centerIn: parent
                            visible: body.pages.ready && !body.pages.loading && body.pages.error !== ""
                            onRetry: body.pages.fetchMore()
                        }
                    }
                }

                ListView {
                    id: searchView

                    objectName: "searchList"
                    anchors.fill: parent
                    visible: root.listState.searching && body.found.count > 0
                    model: body.found
                    delegate: root.row
                    flickableDirection: Flickable.VerticalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                    }
                    onMovementStarted: Qt.inputMethod.hide() // qmllint disable type
                }

                // Before the first page, or a search without results yet.
                Indicator {
                    circular: root.circularIndicator
                    anchors.centerIn: parent
                    visible: root.listState.searching ? root.listState.searchLoading && body.found.count === 0 : !body.pages.ready && body.pages.error === ""
                }
                Failure {
                    anchors.centerIn: parent
                    visible: root.listState.searching ? root.listState.searchFailed && body.found.count === 0 : !body.pages.ready && !body.pages.loading && body.pages.error !== ""
                    onRetry: root.listState.searching ? root.listState.retrySearch() : body.pages.reload()
                }
                Label {
                    anchors.centerIn: parent
                    visible: root.listState.searching ? !root.listState.searchLoading && !root.listState.searchFailed && body.found.count === 0 : body.pages.ready && body.pages.count === 0 && !body.pages.loading && body.pages.error === ""
                    text: root.listState.searching ? "Nothing matches the search." : root.emptyText
                    color: "#616161"
                    font.pixelSize: 16
                    Accessible.name: text
                }
            }
        }
    }
    // qmllint enable unqualified
}
