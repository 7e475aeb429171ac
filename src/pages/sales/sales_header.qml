import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The navy band with the number of orders, and the search box over its lower edge.
Item {
    id: root

    required property int totalCount
    // The search field's widest, half the window.
    required property real maxFieldWidth
    required property int maxLength
    readonly property alias searchField: field

    signal searchEdited(string text)

    implicitHeight: 90

    Rectangle {
        id: band

        width: parent.width
        height: 70
        color: "#003366"
        radius: 20

        // Square upper corners: only the lower ones are rounded.
        Rectangle {
            width: parent.width
            height: parent.radius
            color: parent.color
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: (search.y - height) / 2
            spacing: 10

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Tillwise/assets/icons/boxes.svg"
                sourceSize.width: 22
                sourceSize.height: 22
            }
            Label {
                text: root.totalCount + " Sales Order"
                color: "white"
                font.pixelSize: 20
                font.bold: true
            }
        }
    }

    Rectangle {
        id: search

        anchors.horizontalCenter: parent.horizontalCenter
        y: band.height - height / 2 - 4
        width: Math.min(parent.width - 24, Math.max(root.maxFieldWidth, 0) + 70)
        height: 35
        radius: 20
        color: "#FFF3E0"
        border.color: "white"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 6

            Image {
                source: "qrc:/Tillwise/assets/icons/magnifier.svg"
                sourceSize.width: 18
                sourceSize.height: 18
                Layout.alignment: Qt.AlignVCenter
            }
            TextField {
                id: field

                Layout.fillWidth: true
                Layout.maximumWidth: root.maxFieldWidth
                Layout.fillHeight: true
                maximumLength: root.maxLength
                placeholderText: "Search Sales"
                placeholderTextColor: "grey"
                font.bold: true
                font.pixelSize: 14
                color: "black"
                topPadding: 0
                bottomPadding: 0
                leftPadding: 0
                rightPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: Item {}
                Accessible.name: "Search Sales"
                onTextChanged: root.searchEdited(text)
            }
            AbstractButton {
                id: clear

                implicitWidth: 24
                implicitHeight: 24
                Layout.alignment: Qt.AlignVCenter
                text: qsTr("Clear search")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: clicked()
                contentItem: Image {
                    source: "qrc:/Tillwise/assets/icons/xmark_circle.svg"
                    sourceSize.width: 18
                    sourceSize.height: 18
                    fillMode: Image.Pad
                }
                onClicked: field.clear()
            }
        }
    }
}
