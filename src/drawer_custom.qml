pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The navigation drawer: logo, one entry per main area and "Logout". Pages stand it as a left
// column on wide windows and offer it as a slide-out panel on narrow ones.
Rectangle {
    id: root

    // The name of the route of the page that holds the drawer.
    property string routeName: "null"
    // False when the drawer is a slide-out panel.
    property bool column: true
    // A panel closes itself through this.
    signal closeRequested()

    readonly property bool wide: WidthClasses.isComputer(root.Window.width)
                                 || WidthClasses.isLargeTablet(root.Window.width)
    readonly property DrawerPageState pageState: drawerState
    readonly property alias signOutDialog: signOutDialog

    color: "#003366"
    clip: true

    // A page shown again (the one above it popped) must highlight its own route again.
    onVisibleChanged: if (visible) drawerState.build()

    DrawerPageState {
        id: drawerState

        routeName: root.routeName
        column: root.column
        navigator: Navigator
        network: NetworkUtils
        onClosePanel: root.closeRequested()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content

            width: parent.width
            spacing: 0

            CustomShapeClipper {
                color: "#5D0FD3"
                Layout.fillWidth: true
                Layout.preferredHeight: 118

                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 8

                    Image {
                        source: "qrc:/Tillwise/assets/logo.png"
                        Layout.preferredWidth: 80
                        Layout.preferredHeight: 80
                        sourceSize.width: 80 * Screen.devicePixelRatio
                        sourceSize.height: 80 * Screen.devicePixelRatio
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    ToolButton {
                        visible: !root.wide
                        display: AbstractButton.IconOnly
                        text: qsTr("Close menu")
                        icon.source: "qrc:/Tillwise/assets/icons/close.svg"
                        icon.color: "white"
                        Layout.alignment: Qt.AlignTop
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        onClicked: root.closeRequested()
                    }
                }
            }

            Item {
                Layout.preferredHeight: 10
            }

            Repeater {
                model: drawerState.buttonNames

                DrawerEntry {
                    required property var modelData
                    required property int index

                    Layout.fillWidth: true
                    // An entry of an extra shows only with a back end that offers it.
                    visible: modelData.extra === "" || Capabilities[modelData.extra] === true
                    label: modelData.label
                    iconName: modelData.icon
                    highlighted: index === drawerState.currentIndex
                    tight: root.wide
                    onClicked: drawerState.choose(index)
                }
            }

            DrawerEntry {
                Layout.fillWidth: true
                label: "Logout"
                iconName: "logout"
                tight: root.wide
                onClicked: signOutDialog.open()
            }
        }
    }

    Dialog {
        id: signOutDialog

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 40 : 420)
        modal: true
        dim: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        header: Label {
            text: "Do you want to Log out from this application?"
            color: "red"
            font.bold: true
            font.pixelSize: 18
            wrapMode: Text.WordWrap
            padding: 20
            bottomPadding: 0
        }

        Label {
            text: "We hate to see you leave..."
            wrapMode: Text.WordWrap
            width: parent.width
        }

        footer: DialogButtonBox {
            Button {
                text: "Yes"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: "red"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: {
                    signOutDialog.close();
                    root.closeRequested();
                    drawerState._signOut();
                }
            }
            Button {
                text: "No"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: "blue"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: signOutDialog.close()
            }
        }
    }

    // One row of the drawer: icon, label and a thin white rule under it.
    component DrawerEntry: ItemDelegate {
        id: entry

        required property string label
        required property string iconName
        property bool tight: false

        text: label
        leftPadding: tight ? 8 : 16
        rightPadding: tight ? 8 : 16
        topPadding: 0
        bottomPadding: 0
        implicitHeight: tight ? 46 : 58
        Accessible.name: label
        Accessible.onPressAction: clicked()

        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: entry.tight ? 8 : 16
                anchors.rightMargin: entry.tight ? 8 : 16
                anchors.topMargin: entry.tight ? 5 : 8
                anchors.bottomMargin: entry.tight ? 5 : 8
                radius: 20
                visible: entry.highlighted
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#AA336A" }
                    GradientStop { position: 1; color: "red" }
                }
            }
            Rectangle {
                anchors.fill: parent
                color: "white"
                opacity: entry.down ? 0.12 : entry.hovered ? 0.06 : 0
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 0.5
                color: Qt.rgba(1, 1, 1, 0.35)
            }
        }

        contentItem: RowLayout {
            spacing: 16
            Item {
                Layout.preferredWidth: entry.tight ? 8 : 12
            }
            Image {
                source: "qrc:/Tillwise/assets/icons/" + entry.iconName + ".svg"
                sourceSize.width: 22
                sourceSize.height: 22
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }
            Label {
                text: entry.label
                color: "white"
                font.pixelSize: 15
                Layout.fillWidth: true
            }
        }
    }
}
