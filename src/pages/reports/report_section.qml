pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One part of a day report: a heading over a table. Without column headings the rows are label
// and value; with them, the first cell of a row names it and the figures stand right-aligned.
ColumnLayout {
    id: root

    required property string title
    required property var columns
    required property var rows
    readonly property int columnCount: columns.length > 0 ? columns.length : 2

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: root.title
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: "#453658"
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: "#d8d0e0"
    }
    GridLayout {
        Layout.fillWidth: true
        columns: root.columnCount
        columnSpacing: 12
        rowSpacing: 4

        Repeater {
            model: root.columns

            Label {
                required property string modelData
                required property int index

                Layout.fillWidth: index === 0
                horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                text: modelData
                font.pixelSize: 13
                color: "#5f5670"
            }
        }
        Repeater {
            // Every cell of every row, in reading order.
            model: root.rows.reduce((cells, row) => cells.concat(row), [])

            Label {
                required property string modelData
                required property int index

                readonly property bool first: index % root.columnCount === 0

                Layout.fillWidth: first
                horizontalAlignment: first ? Text.AlignLeft : Text.AlignRight
                text: modelData
                elide: first ? Text.ElideRight : Text.ElideNone
                font.pixelSize: 14
                Accessible.name: text
            }
        }
    }
    Label {
        Layout.fillWidth: true
        visible: root.rows.length === 0
        text: "\u2014"
        color: "#5f5670"
    }
}
