import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts

// A form field bound to one value of an editor's state: icon, label (floating above once the
// field holds text), the text, and the message of its failing check under it.
ColumnLayout {
    id: root

    required property var editorState
    required property string key
    required property string label
    required property string iconName
    property int maximumLength: 32767
    // Shows "typed/limit" under the field.
    property bool counter: false
    property int lines: 1
    property int inputMethodHints: Qt.ImhNone

    readonly property string value: {
        const v = editorState.values[key];
        return v === undefined || v === null ? "" : String(v);
    }
    readonly property string error: editorState.errors[key] || ""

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
        opacity: root.value.length > 0 ? 1 : 0
    }

    RowLayout {
        spacing: 10
        Layout.fillWidth: true

        IconImage {
            source: "qrc:/Tillwise/assets/icons/catalogue/" + root.iconName + ".svg"
            sourceSize.width: 26
            sourceSize.height: 26
            color: "#616161"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 8
        }

        Loader {
            Layout.fillWidth: true
            sourceComponent: root.lines > 1 ? area : line
        }
    }

    Label {
        visible: root.counter
        text: root.value.length + "/" + root.maximumLength
        font.pixelSize: 12
        color: "#757575"
        Layout.alignment: Qt.AlignRight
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

    // Qt 6.4 fails to build a bound component once this file itself comes from another file's
    // component, so these stay unbound and the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: line

        TextField {
            // Bound to the state's map, not to `value`: a field that kept less than was typed
            // (the price) must show the kept text even when it did not change.
            text: {
                const v = root.editorState.values[root.key];
                return v === undefined || v === null ? "" : String(v);
            }
            placeholderText: root.label
            font.pixelSize: 20
            maximumLength: root.maximumLength
            inputMethodHints: root.inputMethodHints
            Accessible.name: root.label
            onTextEdited: root.editorState.setValue(root.key, text)
        }
    }

    Component {
        id: area

        TextArea {
            text: root.value
            placeholderText: root.label
            font.pixelSize: 20
            wrapMode: TextEdit.Wrap
            Layout.fillWidth: true
            implicitHeight: Math.max(contentHeight, font.pixelSize * 1.4 * root.lines) + topPadding
                            + bottomPadding
            Accessible.name: root.label
            onTextChanged: {
                if (text !== root.value)
                    root.editorState.setValue(root.key, text);
            }
        }
    }
    // qmllint enable unqualified
}
