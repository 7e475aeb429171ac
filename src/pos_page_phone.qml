import QtQuick
import QtQuick.Controls
import Tillwise

// The sale workspace on narrow windows: catalogue, order panel and bill as three full-width
// pages to swipe between. A page exists only while it is shown or being swiped in, so each one
// starts afresh when it comes back into view.
Item {
    id: root

    // The page storage the frame keeps for the view: the page last chosen (0 catalogue, 1 order
    // panel, 2 bill), so that a rebuilt view opens where the cashier left it.
    property int currentPage: 1
    readonly property alias view: swipe
    readonly property bool swiping: (swipe.contentItem as ListView).moving || (swipe.contentItem as ListView).dragging

    SwipeView {
        id: swipe

        anchors.fill: parent
        currentIndex: Math.max(0, Math.min(2, root.currentPage))
        onCurrentIndexChanged: {
            root.currentPage = currentIndex;
            // A field on the page left behind must not keep the keyboard open. Qt 6.4 types
            // Qt.inputMethod as a plain QObject, so the lint cannot see hide().
            Qt.inputMethod.hide(); // qmllint disable type
            swipe.forceActiveFocus();
        }

        PageSlot {
            page: catalogue
            swiping: root.swiping
        }
        PageSlot {
            page: orderPanel
            swiping: root.swiping
        }
        PageSlot {
            page: bill
            swiping: root.swiping
        }
    }

    component PageSlot: Loader {
        required property Component page
        required property bool swiping

        active: SwipeView.isCurrentItem
                || (swiping && (SwipeView.isNextItem || SwipeView.isPreviousItem))
        sourceComponent: page
    }

    Component {
        id: catalogue

        PosPanelLeftLgPage {}
    }
    Component {
        id: orderPanel

        PanelRightPage {}
    }
    Component {
        id: bill

        GenerateBill {}
    }
}
