pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tillwise

// A dashboard body: the six tiles in a block that grows to hold their rows, under them today's
// sales by hour and the best products (side by side where there is room), and at the end the
// loading indicator. The whole body scrolls as one. Creating a body starts loading the catalogue
// lists.
Flickable {
    id: root

    required property int columns
    /// The page's figures; none leaves every value "—".
    property DashboardSummaryState summary: null
    readonly property DashboardBodyState bodyState: bodyState
    readonly property TileGrid geometry: tileGrid

    contentWidth: width
    contentHeight: content.height
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollIndicator.vertical: ScrollIndicator {}

    DashboardBodyState {
        id: bodyState

        categories: CategoriesProvider
        productUnits: ProductUnitsProvider
        summary: root.summary
    }

    TileGrid {
        id: tileGrid

        availableWidth: root.width
        columns: root.columns
    }

    Column {
        id: content

        width: root.width

        // The tiles with 20 of space around them.
        Item {
            width: parent.width
            height: tiles.height + 2 * tileGrid.margin

            Grid {
                id: tiles

                objectName: "tiles"
                x: (parent.width - width) / 2
                y: tileGrid.margin
                columns: root.columns
                spacing: tileGrid.spacing

                Repeater {
                    model: bodyState.tiles

                    DashboardTile {
                        required property var modelData

                        width: tileGrid.tileWidth
                        pictureSize: tileGrid.pictureSize
                        titlePixelSize: tileGrid.titlePixelSize
                        title: modelData.title
                        value: modelData.value
                        picture: modelData.picture
                    }
                }
            }
        }

        // The day's figures, as wide as the tiles above them.
        GridLayout {
            id: figures

            readonly property bool sideBySide: width >= 760

            x: (parent.width - width) / 2
            width: tileGrid.gridWidth
            columns: sideBySide ? 2 : 1
            columnSpacing: tileGrid.spacing
            rowSpacing: tileGrid.spacing

            readonly property real chartWidth: sideBySide ? Math.floor((width - columnSpacing) * 0.6)
                                                          : width

            HourlySalesChart {
                summary: root.summary
                Layout.preferredWidth: figures.chartWidth
                Layout.preferredHeight: figures.sideBySide ? Math.max(300, topProducts.implicitHeight)
                                                           : 260
            }
            TopProducts {
                id: topProducts

                summary: root.summary
                Layout.preferredWidth: figures.width - (figures.sideBySide ? figures.chartWidth
                                                                           + figures.columnSpacing : 0)
                Layout.alignment: Qt.AlignTop
                Layout.fillHeight: figures.sideBySide
            }
        }

        Item {
            width: parent.width
            height: tileGrid.margin
        }

        AnimatedLoader {
            width: 70
            height: 70
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
