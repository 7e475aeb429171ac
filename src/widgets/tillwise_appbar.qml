import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tillwise

// The top bar of every main page, 40 high. On Windows it is also the window's title bar: the
// application name, a move area and the window buttons.
ToolBar {
    id: root

    required property string title
    // The page's slide-out drawer, if it offers one.
    property var drawer: null

    readonly property bool windows: Platform.isWindows
    readonly property bool showLeading: AppbarShared.automaticallyImplyLeading && drawer !== null
                                        && drawer !== undefined

    implicitHeight: 40
    height: 40
    padding: 0

    background: Rectangle {
        color: root.windows ? "#5D0FD3" : "#003366"

        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 1
            color: "#33000000"
        }
    }

    Component.onCompleted: AppbarShared.barBuilt()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            visible: root.showLeading
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            display: AbstractButton.IconOnly
            text: qsTr("Open navigation menu")
            icon.source: "qrc:/Tillwise/assets/icons/menu.svg"
            icon.color: "white"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: root.drawer.open()
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.windows ? windowsTitle : plainTitle
        }

        WindowButtons {
            visible: root.windows
            Layout.fillHeight: true
        }
    }

    // These components read this file's ids, and other Loaders build them. Qt 6.4 cannot bind such
    // components to their file (a bound one fails once another Loader builds it), so the lint's
    // unqualified-access check is off for them alone.
    // qmllint disable unqualified
    // buildAppbarTitle: the page title alone, centred.
    Component {
        id: plainTitle

        Label {
            text: root.title
            color: "white"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    // buildAppbarTitle on Windows: the application name, then the title centred in the rest,
    // all of it a move area.
    Component {
        id: windowsTitle

        Item {
            MoveArea {
                anchors.fill: parent
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                Label {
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
                    font.weight: Font.Light
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
            }
        }
    }
    // qmllint enable unqualified
}
