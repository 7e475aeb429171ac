pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts

// A drop-down bound to one value of an editor's state, with a hint while nothing is chosen, a
// close control that clears the choice, and the message of its failing check under it.
ColumnLayout {
    id: root

    required property var editorState
    required property string key
    required property string label
    required property string hint
    required property string iconName
    // A list model of records, or a JS array of texts.
    required property var options
    // The record's value and shown text; unused for arrays of texts.
    property string valueRole: ""
    // The value that means "nothing chosen".
    property var noValue: ""

    readonly property var value: editorState.values[key]
    readonly property bool chosen: combo.currentIndex >= 0
    readonly property string error: editorState.errors[key] || ""

    // How an option shows; forms with records declare their own.
    function textOf(item) {
        return String(item);
    }

    function itemAt(index) {
        return typeof options.get === "function" ? options.get(index) : options[index];
    }

    spacing: 2
    Layout.fillWidth: true
    Layout.topMargin: 10
    Layout.bottomMargin: 10

    Label {
        text: root.label
        font.pixelSize: 13
        color: Material.accent
        Layout.leftMargin: 40
        // The field itself carries the name.
        Accessible.ignored: true
        opacity: root.chosen ? 1 : 0
    }

    RowLayout {
        spacing: 10
        Layout.fillWidth: true

        IconImage {
            source: "qrc:/Tillwise/assets/icons/catalogue/" + root.iconName + ".svg"
            sourceSize.width: 26
            sourceSize.height: 26
            color: "#616161"
        }

        ComboBox {
            id: combo

            Layout.fillWidth: true
            model: root.options
            valueRole: root.valueRole
            font.pixelSize: 20
            // Follows the state, also when the options are refilled.
            currentIndex: {
                count;
                return root.value === root.noValue ? -1 : indexOfValue(root.value);
            }
            displayText: currentIndex >= 0 ? root.textOf(root.itemAt(currentIndex)) : root.hint
            Accessible.name: root.label
            onActivated: index => root.editorState.setValue(root.key, valueAt(index))

            delegate: ItemDelegate {
                required property int index

                width: combo.width
                text: root.textOf(root.itemAt(index))
                font.pixelSize: 18
                highlighted: combo.highlightedIndex === index
                Accessible.name: text
                Accessible.onPressAction: clicked()
            }
        }

        ToolButton {
            visible: root.chosen
            display: AbstractButton.IconOnly
            text: "Clear " + root.label
            icon.source: "qrc:/Tillwise/assets/icons/close.svg"
            icon.color: "#616161"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: root.editorState.setValue(root.key, root.noValue)
        }
    }

    Label {
        visible: root.error.length > 0
        text: root.error
        color: "#D32F2F"
        font.pixelSize: 13
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 40
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
