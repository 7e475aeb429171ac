import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// The categories list: the paged categories with their count, add, edit and swipe-to-delete.
CatalogueListPage {
    id: root

    readonly property CategoriesScreenState pageState: screenState
    readonly property Component buildCategoryPage: root.pageBody

    title: "Categories"
    countNoun: "Categories"
    searchHint: "Search Categories"
    iconName: "category"
    emptyText: "No categories yet."
    listState: screenState
    rowHeight: 50

    CategoriesScreenState {
        id: screenState

        network: NetworkUtils
        categories: CategoriesProvider
        onMessage: text => Toasts.showSnackBar(text, root)
    }

    function openEditor(record) {
        Navigator.pushNamed("/categoriesaddedit", record, result => {
            if (result !== undefined && result !== null)
                screenState.categoryCallback(result);
        });
    }

    onAddRequested: openEditor(undefined)

    // The row reads this file's ids and CatalogueListPage's lists build it; Qt 6.4 cannot bind a
    // component that another file builds, so the lint's unqualified check is off for it alone.
    // qmllint disable unqualified
    row: SwipeDeleteRow {
        id: line

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : 0
        height: root.rowHeight
        dialogTitle: screenState.deleteDialogTitle(modelData)
        dialogText: "Are you sure you wish to delete this category?"
        Accessible.name: modelData.categoryName
        onDeleteConfirmed: screenState.categoryDelete(modelData)

        content: CategoryWidget {
            record: line.modelData
            onEditRequested: root.openEditor(line.modelData)
        }
    }
    // qmllint enable unqualified

    // The card of one row: the category's name and "Edit". Not a Pane: it would take the presses
    // that swipe the row.
    component CategoryWidget: Rectangle {
        id: card

        required property var record

        signal editRequested

        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        color: "white"
        radius: 2
        border.color: "#E0E0E0"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            spacing: 8

            Label {
                text: card.record.categoryName
                font.pixelSize: 20
                font.weight: Font.Medium
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 4
            }
            Button {
                text: "Edit"
                icon.source: "qrc:/Tillwise/assets/icons/catalogue/edit.svg"
                icon.color: "white"
                font.capitalization: Font.MixedCase
                topInset: 2
                bottomInset: 2
                Material.background: "#2E7D32"
                Material.foreground: "white"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: 140
                Accessible.name: "Edit " + card.record.categoryName
                Accessible.onPressAction: clicked()
                onClicked: card.editRequested()
            }
        }
    }
}
