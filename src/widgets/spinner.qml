import QtQuick

// A turning arc with a stroke of the given width: the waiting screen's and the sign-in form's
// indicator. It turns only while running and shown. The arc is painted once, smoothly, and the
// picture turned: a multisampled layer would smooth a drawn path too, but made the first frame
// of the window far slower on software OpenGL.
Item {
    id: root

    property bool running: true
    property color color: "white"
    property real strokeWidth: 2

    implicitWidth: 48
    implicitHeight: 48

    Accessible.role: Accessible.Animation

    Canvas {
        id: arc

        anchors.fill: parent
        smooth: true
        antialiasing: true
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const r = Math.max(0, Math.min(width, height) / 2 - root.strokeWidth);
            if (r <= 0)
                return;
            ctx.lineWidth = root.strokeWidth;
            ctx.lineCap = "round";
            ctx.strokeStyle = root.color;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, Math.PI);
            ctx.stroke();
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }

    onColorChanged: arc.requestPaint()
    onStrokeWidthChanged: arc.requestPaint()
}
