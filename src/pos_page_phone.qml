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
    // The panes while they exist, for the cashier's keys: each sets its own when made, and a
    // pane that is destroyed leaves null behind.
    property PosPanelLeftLgPage catalogue: null
    property PanelRightPage orderPanel: null
    property GenerateBill bill: null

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
            page: catalogueComponent
            swiping: root.swiping
        }
        PageSlot {
            page: orderPanelComponent
            swiping: root.swiping
        }
        PageSlot {
            page: billComponent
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

    // The panes report themselves to this view; Qt 6.4 cannot bind components that another file
    // builds, so the lint's unqualified check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: catalogueComponent

        PosPanelLeftLgPage {
            id: cataloguePane

            Component.onCompleted: root.catalogue = cataloguePane
        }
    }
    Component {
        id: orderPanelComponent

        PanelRightPage {
            id: orderPane

            Component.onCompleted: root.orderPanel = orderPane
        }
    }
    Component {
        id: billComponent

        GenerateBill {
            id: billPane

            Component.onCompleted: root.bill = billPane
        }
    }
    // qmllint enable unqualified
}
