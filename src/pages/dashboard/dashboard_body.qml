pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillwise

// A dashboard body: the six tiles in a block 550 high, and under it the loading indicator.
// Creating a body starts loading the catalogue lists.
Flickable {
    id: root

    required property int columns
    readonly property DashboardBodyState bodyState: bodyState

    contentWidth: width
    contentHeight: content.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollIndicator.vertical: ScrollIndicator {}

    DashboardBodyState {
        id: bodyState

        categories: CategoriesProvider
        productUnits: ProductUnitsProvider
    }

    Column {
        id: content

        width: root.width

        // The block is 550 high with 20 of space around the grid.
        Item {
            width: parent.width
            height: 550

            GridView {
                id: grid

                readonly property real side: width / root.columns

                objectName: "tiles"
                anchors.fill: parent
                anchors.margins: 20
                cellWidth: side
                cellHeight: side
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: bodyState.tiles

                delegate: Item {
                    id: cell

                    required property var modelData

                    width: grid.cellWidth
                    height: grid.cellHeight

                    DashboardTile {
                        anchors.fill: parent
                        anchors.margins: 8
                        title: cell.modelData.title
                        value: cell.modelData.value
                        picture: cell.modelData.picture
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
