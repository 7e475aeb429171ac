import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tillwise

// The products list: the paged products with their count, add, edit and swipe-to-delete.
CatalogueListPage {
    id: root

    readonly property ProductsScreenState pageState: screenState
    readonly property Component buildProductPage: root.pageBody

    title: "Products"
    countNoun: "Products"
    searchHint: "Search The Items"
    iconName: "inventory"
    emptyText: "No products yet."
    listState: screenState
    circularIndicator: true
    rowHeight: root.wide ? 70 : 100

    ProductsScreenState {
        id: screenState

        network: NetworkUtils
        onMessage: text => Toasts.showSnackBar(text, root)
    }

    onAddRequested: Navigator.pushNamed("/productaddedit", undefined, result => {
        if (result !== undefined && result !== null)
            screenState.productCallback(result);
    })

    // The row reads this file's ids and CatalogueListPage's lists build it; Qt 6.4 cannot bind a
    // component that another file builds, so the lint's unqualified check is off for it alone.
    // qmllint disable unqualified
    row: SwipeDeleteRow {
        id: line

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : 0
        height: root.rowHeight
        dialogTitle: "Warning !"
        dialogText: "Are you sure you wish to delete this item?"
        Accessible.name: modelData.productName
        onDeleteConfirmed: screenState.productDelete(modelData)

        content: ProductsCardWidget {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            product: line.modelData
            editedproductfunction: record => screenState.productCallback(record)
        }
    }
    // qmllint enable unqualified
}
