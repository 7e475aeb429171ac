import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// A catalogue editor: its own top bar with a back control, the form (`fields`) with "Submit" and
// "Reset" under it, and the progress dialog while the back end saves. Closes with the saved
// record as the route's result.
RoutePage {
    id: root

    // The page's CatalogueEditorState.
    required property var editorState
    required property Component fields
    // "Submitting  Category.. "
    required property string progressText

    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height
    readonly property bool noTopBar: WidthClasses.isTinyLimit(windowWidth) || WidthClasses.isTinyHeightLimit(windowHeight)
    title: {
        // Follows the record as well as the platform.
        root.editorState.editing;
        return root.editorState.title(Platform.isWindows);
    }
    readonly property alias progress: showInformationDialog

    Accessible.name: title

    function submit() {
        root.forceActiveFocus();
        root.editorState.submit();
    }

    Connections {
        target: root.editorState

        function onSaved(record) {
            Navigator.pop(record);
        }
    }

    header: ToolBar {
        implicitHeight: 40
        height: 40
        padding: 0
        visible: !root.noTopBar

        background: Rectangle {
            color: Platform.isWindows ? "#5D0FD3" : "#003366"
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0

            ToolButton {
                Layout.preferredWidth: 40
                Layout.fillHeight: true
                display: AbstractButton.IconOnly
                text: "Back"
                icon.source: "qrc:/Tillwise/assets/icons/catalogue/arrow_back.svg"
                icon.color: "white"
                enabled: !root.editorState.saving
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: Navigator.pop()
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                MoveArea {
                    anchors.fill: parent
                    enabled: Platform.isWindows
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.rightMargin: Platform.isWindows ? 0 : 40
                    Label {
                        visible: Platform.isWindows
                        text: "Tillwise Pos"
                        color: "white"
                        font.pixelSize: 18
                        font.weight: Font.Medium
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.title
                        color: "white"
                        font.pixelSize: 18
                        font.weight: Platform.isWindows ? Font.Light : Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
            }
            WindowButtons {
                visible: Platform.isWindows
                Layout.fillHeight: true
            }
        }
    }

    ResponsiveLayout {
        anchors.fill: parent
        tiny: Item {
        }
        phone: buildAddEdit
        tablet: buildAddEdit
        largeTablet: wideBody
        computer: wideBody
    }

    // These bodies read this file's ids and ResponsiveLayout builds them; Qt 6.4 cannot bind
    // components that another file builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: wideBody

        RowLayout {
            id: wideRow

            spacing: 0

            DrawerPage {
                routeName: root.routeName
                Layout.fillHeight: true
                Layout.preferredWidth: wideRow.width * 3 / 13
            }
            Loader {
                sourceComponent: buildAddEdit
                Layout.fillHeight: true
                Layout.fillWidth: true
            }
        }
    }

    Component {
        id: buildAddEdit

        Flickable {
            id: form

            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
            }

            ColumnLayout {
                id: column

                x: 10
                y: 10
                width: form.width - 20
                spacing: 0

                Loader {
                    sourceComponent: root.fields
                    Layout.fillWidth: true
                }

                RowLayout {
                    spacing: 20
                    Layout.fillWidth: true
                    Layout.topMargin: 10

                    Button {
                        text: "Submit"
                        font.capitalization: Font.MixedCase
                        font.pixelSize: 18
                        Material.background: Material.color(Material.Pink)
                        Material.foreground: "white"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 52
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        onClicked: root.submit()
                    }
                    Button {
                        text: "Reset"
                        font.capitalization: Font.MixedCase
                        font.pixelSize: 18
                        Material.background: Material.color(Material.Pink)
                        Material.foreground: "white"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 52
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        onClicked: root.editorState.reset()
                    }
                }

                Label {
                    visible: text.length > 0
                    text: root.editorState.saveError
                    color: "#B71C1C"
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }
    }
    // qmllint enable unqualified

    // The progress dialog: keeps the cashier from a second "Submit" while the first is on its way.
    Popup {
        id: showInformationDialog

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(400, root.width - 40)
        height: 250
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: root.editorState.saving

        ColumnLayout {
            anchors.fill: parent

            AnimatedLoader {
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: root.progressText
                font.pixelSize: 18
                Layout.alignment: Qt.AlignHCenter
                Accessible.name: text
            }
        }
    }
}
