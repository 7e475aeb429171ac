import QtQuick
import QtQuick.Window

// Dragging this area moves the frameless window; a double click maximises or restores it.
Item {
    id: root

    DragHandler {
        target: null
        onActiveChanged: {
            if (active)
                root.Window.window.startSystemMove();
        }
    }

    TapHandler {
        onDoubleTapped: {
            const window = root.Window.window;
            if (window.visibility === Window.Maximized)
                window.showNormal();
            else
                window.showMaximized();
        }
    }
}
