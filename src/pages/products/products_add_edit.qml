import QtQuick
import QtQuick.Layouts
import Tillwise

// The product editor: eight fields, the category and unit chosen from the shared lists; adds a
// product, or changes the one given as the route's argument.
CatalogueEditorPage {
    id: root

    readonly property ProductsAddEditPageState pageState: editor

    editorState: editor
    progressText: "Submitting  Product.. "

    ProductsAddEditPageState {
        id: editor

        network: NetworkUtils
        record: root.routeArgument === undefined ? null : root.routeArgument
    }

    // The form reads this file's ids and CatalogueEditorPage's Loader builds it; Qt 6.4 cannot bind
    // a component that another file builds, so the lint's unqualified check is off for it alone.
    // qmllint disable unqualified
    fields: ColumnLayout {
        spacing: 0

        FormTextField {
            id: buildProductName

            editorState: editor
            key: "productname"
            label: "Product Name"
            iconName: "label"
        }
        FormDropDown {
            id: buildProductCategory

            editorState: editor
            key: "productcategory"
            label: "Category"
            hint: "Select Category"
            iconName: "category"
            options: CategoriesProvider.categoriesList
            valueRole: "categoryId"
            noValue: -1
            function textOf(item) {
                return item ? item.categoryName : "";
            }
        }
        FormDropDown {
            id: buildProductUnit

            editorState: editor
            key: "productunit"
            label: "Unit"
            hint: "Select Unit"
            iconName: "store"
            options: ProductUnitsProvider.productUnitsList
            valueRole: "unitId"
            noValue: -1
            function textOf(item) {
                return item ? item.unitLabel + "-" + item.unitShortForm : "";
            }
        }
        FormTextField {
            id: buildProductPrice

            editorState: editor
            key: "productprice"
            label: "Product Price"
            iconName: "money"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        FormTextField {
            id: buildProductSku

            editorState: editor
            key: "productsku"
            label: "Product Sku"
            iconName: "barcode"
        }
        FormTextField {
            id: buildProductHsn

            editorState: editor
            key: "producthsncode"
            label: "Product HSNcode"
            iconName: "code"
            maximumLength: 8
            counter: true
            inputMethodHints: Qt.ImhDigitsOnly
        }
        FormTextField {
            id: buildProductBarcode

            editorState: editor
            key: "productbarcode"
            label: "Product Barcode"
            iconName: "barcode"
            maximumLength: 13
            counter: true
            inputMethodHints: Qt.ImhDigitsOnly
        }
        FormTextField {
            id: buildProductDesc

            editorState: editor
            key: "productdescription"
            label: "Product Description"
            iconName: "description"
            lines: 4
        }
    }
    // qmllint enable unqualified
}
