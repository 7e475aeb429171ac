pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillwise

// A dashboard body: the six tiles in a block that grows to hold their rows, and under it the
// loading indicator. The whole body scrolls as one. Creating a body starts loading the catalogue
// lists.
Flickable {
    id: root

    required property int columns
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

        AnimatedLoader {
            width: 70
            height: 70
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
