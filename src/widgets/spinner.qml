import QtQuick
import QtQuick.Shapes

// A turning arc with a stroke of the given width: the waiting screen's and the sign-in form's
// indicator. It turns only while running and shown.
Item {
    id: root

    property bool running: true
    property color color: "white"
    property real strokeWidth: 2

    implicitWidth: 48
    implicitHeight: 48

    Accessible.role: Accessible.Animation

    Shape {
        id: arc

        anchors.fill: parent
        // Edges of a thin stroke stay smooth.
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: Math.max(0, arc.width / 2 - root.strokeWidth)
                radiusY: Math.max(0, arc.height / 2 - root.strokeWidth)
                startAngle: -90
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
