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
    readonly property bool swiping: swipe.contentItem.moving || swipe.contentItem.dragging

    SwipeView {
        id: swipe

        anchors.fill: parent
        currentIndex: Math.max(0, Math.min(2, root.currentPage))
        onCurrentIndexChanged: {
            root.currentPage = currentIndex;
            // A field on the page left behind must not keep the keyboard open.
            Qt.inputMethod.hide();
            swipe.forceActiveFocus();
        }

        PageSlot {
            page: catalogue
        }
        PageSlot {
            page: orderPanel
        }
        PageSlot {
            page: bill
        }
    }

    component PageSlot: Loader {
        required property Component page

        active: SwipeView.isCurrentItem
                || (root.swiping && (SwipeView.isNextItem || SwipeView.isPreviousItem))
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
