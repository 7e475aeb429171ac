pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The catalogue browser: the category strip, the search box and the grid of product tiles. Both
// lists come back at their scroll offsets when the panel is made again.
Rectangle {
    id: root

    readonly property PosPanelLeftPageLgState pageState: panelState
    // The run's one page-storage bucket: the strip's and the grid's scroll offsets outlive the panel.
    readonly property PageStorageBucket bucketGlobal: PageStorageBucket
    readonly property alias grid: grid
    readonly property alias categoryStrip: categoryStrip
    readonly property alias searchField: searchField
    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property int columns: WidthClasses.isComputer(windowWidth) ? 4 : 3
    readonly property bool bordered: !WidthClasses.isPhone(windowWidth)
                                     && !WidthClasses.isTinyLimit(windowWidth)
    readonly property color accent: "#C1360C"
    // Set as the panel goes: the lists emptying on their way out must not overwrite the offsets
    // they are to come back at.
    property bool _leaving: false

    color: "#E1F5FE"
    Component.onDestruction: _leaving = true
    Accessible.role: Accessible.Pane
    Accessible.name: "Catalogue"

    PosPanelLeftPageLgState {
        id: panelState

        categories: CategoriesProvider
        network: NetworkUtils
        toasts: Toasts
    }

    ItemCardWidgetState {
        id: sharedCardState

        pos: PosProvider
        toasts: Toasts
    }

    // Separates the panel from the pane beside it.
    Rectangle {
        visible: root.bordered
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1.5
        color: "#D0D0D0"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: root.bordered ? 1.5 : 0
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 4
            Layout.preferredHeight: 40

            Label {
                Layout.fillWidth: true
                text: "Categories"
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                display: AbstractButton.IconOnly
                text: "Refresh categories"
                icon.source: "qrc:/Tillwise/assets/icons/refresh.svg"
                icon.color: "#003366"
                enabled: !panelState.categoriesLoading
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: panelState.refreshCategories()
            }
        }

        Divider {}

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 70

            AnimatedLoader {
                anchors.centerIn: parent
                width: 50
                height: 50
                visible: categoryStrip.count === 0 && !panelState.categoriesFailed
            }

            Label {
                anchors.centerIn: parent
                visible: categoryStrip.count === 0 && panelState.categoriesFailed
                text: panelState.categoriesText
                color: "#555555"
                Accessible.name: text
            }

            ListView {
                id: categoryStrip

                // Applied once, when the restored list first has rows to scroll over.
                property bool restored: false

                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                visible: count > 0
                model: CategoriesProvider.categoriesList
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: "Categories"

                // A plain mouse wheel turns vertically; over this strip it moves the categories.
                WheelHandler {
                    acceptedDevices: PointerDevice.Mouse
                    orientation: Qt.Vertical
                    onWheel: event => {
                        const end = Math.max(categoryStrip.originX, categoryStrip.originX + categoryStrip.contentWidth - categoryStrip.width);
                        categoryStrip.contentX = Math.max(categoryStrip.originX, Math.min(end, categoryStrip.contentX - event.angleDelta.y));
                    }
                }

                ScrollBar.horizontal: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                    height: 4
                    padding: 0
                }

                onContentWidthChanged: restore()
                onWidthChanged: restore()
                onCountChanged: restore()
                onContentXChanged: {
                    if (restored && !root._leaving && count > 0)
                        root.bucketGlobal.writeState("poscategorylist", contentX - originX);
                }

                function restore() {
                    if (restored || count === 0 || contentWidth <= 0 || width <= 0)
                        return;
                    restored = true;
                    const saved = root.bucketGlobal.readState("poscategorylist", 0);
                    contentX = originX + Math.max(0, Math.min(saved, contentWidth - width));
                }

                delegate: Button {
                    id: categoryTile

                    required property int categoryId
                    required property string categoryName
                    required property int productsCount
                    readonly property bool active: categoryId === CategoriesProvider.activeCategoryId

                    height: 62
                    topInset: 4
                    bottomInset: 6
                    leftPadding: 14
                    rightPadding: 14
                    Material.background: active ? root.accent : "white"
                    Material.elevation: 2
                    text: categoryName
                    Accessible.name: categoryName
                    Accessible.description: productsCount + " products"
                    Accessible.checkable: true
                    Accessible.checked: active
                    Accessible.onPressAction: clicked()
                    onClicked: panelState.fetchProductsByCategory(categoryId)

                    contentItem: Column {
                        spacing: 2
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: categoryTile.categoryName
                            color: categoryTile.active ? "white" : root.accent
                            font.pixelSize: 15
                            font.bold: true
                            font.letterSpacing: 1
                            font.capitalization: Font.MixedCase
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: categoryTile.productsCount
                            color: categoryTile.active ? "white" : root.accent
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 4
            Layout.preferredHeight: 35
            radius: 10
            color: "white"
            border.color: "orange"
            border.width: 1.5

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 6

                Image {
                    source: "qrc:/Tillwise/assets/icons/search.svg"
                    sourceSize.width: 20
                    sourceSize.height: 20
                }
                TextField {
                    id: searchField

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    placeholderText: "Search The Items"
                    font.pixelSize: 15
                    topPadding: 0
                    bottomPadding: 0
                    leftPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    background: null
                    Accessible.name: "Search The Items"
                    ToolTip.text: "Search the items (Ctrl+F)"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onTextChanged: panelState.fetchSearchedProducts(text)
                }
            }
        }

        Label {
            Layout.leftMargin: 10
            Layout.topMargin: 6
            text: "Items"
            font.pixelSize: 20
            font.bold: true
        }

        Divider {}

        Item {
            id: productArea

            readonly property bool showGrid: !panelState.isLoading && grid.count > 0

            Layout.fillWidth: true
            Layout.fillHeight: true

            AnimatedLoader {
                anchors.centerIn: parent
                visible: !productArea.showGrid && panelState.emptyText.length === 0
            }

            Label {
                anchors.centerIn: parent
                width: parent.width - 20
                visible: !productArea.showGrid && panelState.emptyText.length > 0
                text: panelState.emptyText
                color: "#555555"
                font.pixelSize: 16
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            GridView {
                id: grid

                // Columns are 5 apart and rows 7 apart around square tiles. Each cell carries
                // the gap after its tile, so the grid reaches 5 into the right-hand padding.
                readonly property real tileSize: Math.max(0, Math.floor(width / root.columns) - 5)
                // Applied once, when the products of the new panel first arrive.
                property bool restored: false

                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 5
                anchors.topMargin: 6
                visible: productArea.showGrid
                clip: true
                cellWidth: tileSize + 5
                cellHeight: tileSize + 7
                model: panelState.shownProducts
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                Accessible.role: Accessible.List
                Accessible.name: "Items"

                ScrollBar.vertical: gridBar

                onContentHeightChanged: restore()
                onHeightChanged: restore()
                onCountChanged: restore()
                onContentYChanged: {
                    if (restored && !root._leaving && count > 0)
                        root.bucketGlobal.writeState("positemlist", contentY - originY);
                }

                function restore() {
                    if (restored || count === 0 || contentHeight <= 0 || height <= 0)
                        return;
                    restored = true;
                    const saved = root.bucketGlobal.readState("positemlist", 0);
                    contentY = originY + Math.max(0, Math.min(saved, contentHeight - height));
                }

                delegate: ItemCardWidget {
                    width: grid.tileSize
                    height: grid.tileSize
                    cardState: sharedCardState
                }
            }

            ScrollBar {
                id: gridBar

                visible: productArea.showGrid
                anchors.right: parent.right
                anchors.rightMargin: 3
                anchors.top: grid.top
                anchors.bottom: grid.bottom
                width: 4
                padding: 0
                policy: ScrollBar.AlwaysOn
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: "#BDBDBD"
    }
}
