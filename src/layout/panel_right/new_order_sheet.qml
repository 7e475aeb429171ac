import QtQuick
import QtQuick.Controls
import Tillwise

// The sheet that rises from the window's bottom edge with the new-order form: at most 600 wide
// and 80 % of the window high, top corners rounded. Dragged down by its top edge it goes away.
Popup {
    id: root

    readonly property real windowHeight: parent ? parent.height : 600
    // How far a drag has pulled the sheet down.
    property real dragOffset: 0

    parent: Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Holds the focus, so that Esc closes it.
    focus: true
    padding: 12
    topPadding: 24
    width: Math.min(600, parent ? parent.width : 600)
    height: Math.min(windowHeight * 0.8, Math.max(200, contentItem.implicitHeight + topPadding + bottomPadding))
    x: parent ? (parent.width - width) / 2 : 0
    y: windowHeight - height + dragOffset

    onAboutToShow: dragOffset = 0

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

        // The handle: the sheet's top edge is where it is dragged down.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 9
            width: 40
            height: 4
            radius: 2
            color: "#BDBDBD"
        }

        // Let go past a quarter of its height, or flung down, the sheet closes; otherwise it
        // springs back.
        DragHandler {
            property real velocity: 0

            target: null
            xAxis.enabled: false
            onTranslationChanged: if (active) root.dragOffset = Math.max(0, translation.y)
            onCentroidChanged: if (active) velocity = centroid.velocity.y
            onActiveChanged: {
                if (active) {
                    velocity = 0;
                } else if (root.dragOffset > root.height / 4 || velocity >= 700) {
                    root.close();
                } else {
                    springBack.restart();
                }
            }
        }
    }

    NumberAnimation {
        id: springBack

        target: root
        property: "dragOffset"
        to: 0
        duration: 200
        easing.type: Easing.OutCubic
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
