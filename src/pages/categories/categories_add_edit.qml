import QtQuick
import QtQuick.Layouts
import Tillwise

// The category editor: name, status and description; adds a category, or changes the one given
// as the route's argument.
CatalogueEditorPage {
    id: root

    readonly property CategoriesAddEditPageState pageState: editor

    editorState: editor
    progressText: "Submitting  Category.. "

    CategoriesAddEditPageState {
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
            id: buildCategoryName

            editorState: editor
            key: "categoryname"
            label: "Category Name"
            iconName: "label"
        }
        FormDropDown {
            id: buildCategoryStatus

            editorState: editor
            key: "categorystatus"
            label: "Status"
            hint: "Select Status"
            iconName: "check_circle"
            options: editor.statuses
        }
        FormTextField {
            id: buildCategoryDesc

            editorState: editor
            key: "categorydescription"
            label: "Category Description"
            iconName: "description"
            lines: 4
        }
    }
    // qmllint enable unqualified
}
