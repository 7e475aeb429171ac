pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// One product on the products list: placeholder picture with the unit, name with SKU over the
// category, and "Edit", which opens the editor and hands its result to `editedproductfunction`.
// A raised white card; not a Pane, which would take the presses that swipe its row.
Rectangle {
    id: root

    // The ProductsModel shown.
    required property var product
    // Called with the record the editor returned.
    property var editedproductfunction: null

    readonly property bool wide: WidthClasses.isComputer(root.Window.width)
                                 || WidthClasses.isLargeTablet(root.Window.width)
    readonly property real imageHeight: wide ? 30 : 60
    readonly property real nameFontSize: wide ? 16 : 20

    color: "white"
    radius: 2
    border.color: "#E0E0E0"

    // The card's shadow.
    Rectangle {
        z: -1
        x: 1
        y: 2
        width: parent.width
        height: parent.height
        radius: 2
        color: "#33000000"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 2
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Image {
                source: "qrc:/Tillwise/assets/no-image.png"
                fillMode: Image.PreserveAspectFit
                Layout.fillWidth: true
                Layout.preferredHeight: root.imageHeight
                sourceSize.height: root.imageHeight * 2
            }
            Rectangle {
                color: "#D32F2F"
                Layout.fillWidth: true
                Layout.preferredHeight: 25

                Label {
                    anchors.fill: parent
                    text: root.product.unitShortForm
                    color: "white"
                    font.italic: true
                    font.weight: Font.DemiBold
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 7
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Label {
                text: root.product.productName + "-" + root.product.productSku
                color: "#4E342E"
                font.pixelSize: root.nameFontSize
                font.weight: root.wide ? Font.Bold : Font.Medium
                horizontalAlignment: root.wide ? Text.AlignLeft : Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.preferredHeight: root.imageHeight
                Layout.leftMargin: 5
                Layout.rightMargin: 5
            }
            Rectangle {
                color: "#EEEEEE"
                Layout.fillWidth: true
                Layout.preferredHeight: 25

                Label {
                    anchors.fill: parent
                    anchors.leftMargin: 5
                    anchors.rightMargin: 5
                    text: root.product.categoryName
                    font.italic: true
                    font.bold: root.wide
                    font.pixelSize: 16
                    horizontalAlignment: root.wide ? Text.AlignRight : Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }

        Button {
            text: "Edit"
            icon.source: "qrc:/Tillwise/assets/icons/catalogue/edit.svg"
            icon.color: "white"
            font.capitalization: Font.MixedCase
            topInset: 0
            bottomInset: 0
            Material.background: "#2E7D32"
            Material.foreground: "white"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 2
            Layout.margins: 2
            Accessible.name: "Edit " + root.product.productName
            Accessible.onPressAction: clicked()
            onClicked: Navigator.pushNamed("/productaddedit", root.product, result => {
                if (result !== undefined && result !== null && root.editedproductfunction)
                    root.editedproductfunction(result);
            })
        }
    }
}
