import QtQuick
import QtQuick.Controls
import Tillwise

// The sheet that rises from the window's bottom edge with the new-order form: at most 600 wide
// and 80 % of the window high, top corners rounded.
Popup {
    id: root

    readonly property real windowHeight: parent ? parent.height : 600

    parent: Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Holds the focus, so that Esc closes it.
    focus: true
    padding: 12
    topPadding: 16
    width: Math.min(600, parent ? parent.width : 600)
    height: Math.min(windowHeight * 0.8, Math.max(200, contentItem.implicitHeight + topPadding + bottomPadding))
    x: parent ? (parent.width - width) / 2 : 0
    y: windowHeight - height

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: root.windowHeight
            to: root.windowHeight - root.height
            duration: 250
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "y"
            to: root.windowHeight
            duration: 200
            easing.type: Easing.InCubic
        }
    }

    background: Rectangle {
        color: "white"
        radius: 10

        // Only the top corners are round.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 10
            color: parent.color
        }
    }

    contentItem: ScrollView {
        clip: true
        contentWidth: availableWidth

        // A fresh form each time the sheet opens. No id on it: an id would build the deferred
        // contentItem at once.
        Loader {
            width: parent ? parent.width : 0
            active: root.visible
            // Qt 6.4 fails to build a bound component once this file itself comes from another file's
            // component, so these stay unbound and the lint's unqualified check is off for them alone.
            // qmllint disable unqualified
            sourceComponent: CreateOrderForm {
                // The form has opened the new order.
                onSubmitted: root.close()
            }
            // qmllint enable unqualified
        }
    }
}
