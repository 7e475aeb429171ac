pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tillwise

// Today's sales as one bar an hour. Bars share the width; where they are too narrow for every
// hour's label, only every third hour is labelled. An hour with more returned than sold hangs
// below the zero line. Without figures the chart is empty and says "—".
Rectangle {
    id: root

    required property DashboardSummaryState summary
    readonly property bool hasFigures: summary !== null && summary.hasFigures
    readonly property var bars: summary ? summary.hourly : []
    readonly property real slot: plot.width / 24
    readonly property int labelEvery: slot >= 24 ? 1 : 3
    // The busiest hour, which gives the bars their scale.
    readonly property var peak: bars.reduce((best, b) => best === null || b.share > best.share
                                            ? b : best, null)

    implicitHeight: 300
    radius: 10
    color: "white"
    border.color: "#e0dbe6"

    Accessible.role: Accessible.Chart
    Accessible.name: "Today's sales by hour"

    Label {
        id: heading

        x: 16
        y: 12
        width: parent.width - 32
        text: "Today's sales by hour"
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: "#453658"
        elide: Text.ElideRight
    }
    Label {
        id: peakLabel

        objectName: "peak"
        x: 16
        y: heading.y + heading.height + 2
        width: parent.width - 32
        text: root.hasFigures && root.peak && root.peak.share > 0
              ? "Busiest hour " + root.peak.label + ":00, " + root.peak.text : " "
        font.pixelSize: 12
        color: "#5f5670"
        elide: Text.ElideRight
    }

    Item {
        id: plot

        objectName: "hourlyPlot"
        anchors.fill: parent
        anchors.topMargin: peakLabel.y + peakLabel.height + 12
        anchors.bottomMargin: 36
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        // The zero line.
        Rectangle {
            y: Math.round(plot.height * (root.summary ? root.summary.hourlyBaseline : 1))
            width: plot.width
            height: 1
            color: "#b7aec2"
        }

        Repeater {
            model: root.bars

            Item {
                id: bar

                required property var modelData
                readonly property real zeroY: plot.height
                                              * (root.summary ? root.summary.hourlyBaseline : 1)
                readonly property real barLength: Math.abs(modelData.share) * plot.height

                x: modelData.hour * root.slot
                width: root.slot
                height: plot.height

                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ":00 " + modelData.text

                Rectangle {
                    objectName: "hourBar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(2, root.slot * 0.7)
                    height: bar.barLength
                    y: bar.modelData.share >= 0 ? bar.zeroY - height : bar.zeroY
                    radius: Math.min(3, width / 2)
                    color: bar.modelData.share >= 0 ? (hover.hovered ? "#6b5585" : "#453658")
                                                    : "#c0392b"
                }

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: plot.height + 6
                    visible: bar.modelData.hour % root.labelEvery === 0
                    text: bar.modelData.label
                    font.pixelSize: 11
                    color: "#5f5670"
                }

                HoverHandler {
                    id: hover
                }
                ToolTip.visible: hover.hovered && root.hasFigures
                ToolTip.text: modelData.label + ":00  " + modelData.text
            }
        }

        Label {
            anchors.centerIn: parent
            visible: !root.hasFigures
            text: "\u2014"
            font.pixelSize: 22
            color: "#5f5670"
        }
    }
}
