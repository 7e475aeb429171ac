import QtQuick
import QtQuick.Window
import Tillwise

// The cashier's keys on the POS page. Each one does what its button does, through the same
// state object, so the rules and the toasts are the same. A key that needs a pane of the swipe
// view first brings that pane into view. Keys are off while a dialog or sheet is open (Esc closes
// it) and while another page covers this one; F10 also works on a bill page opened from here.
Item {
    id: root

    property PanelRightPage orderPanel: null
    property PosPanelLeftLgPage catalogue: null
    // Only on narrow windows: the swipe view holding the panes.
    property PosPagePhone phone: null
    // The StackView the POS page is on, where the bill page opens over it (var: the lint cannot
    // match the attached StackView.view to the StackView type).
    property var stack: null
    // The POS page is the page shown.
    property bool active: false
    // The bill page when it covers the POS page; any page may be on top, hence var.
    readonly property var billOnTop: stack && Navigator.currentName === "/generatebill"
                                     ? stack.currentItem : null
    readonly property alias sheet: sheet
    // A text field has the keyboard: +, - and Delete are its own then.
    readonly property bool typing: Window.activeFocusItem instanceof TextInput
                                   || Window.activeFocusItem instanceof TextEdit
    readonly property bool lineKeys: active && orderPanel !== null && !typing

    function withOrderPanel(action) {
        if (root.orderPanel) {
            action(root.orderPanel);
        } else if (root.phone) {
            root.phone.currentPage = 1;
            Qt.callLater(() => {
                if (root.orderPanel)
                    action(root.orderPanel);
            });
        }
    }

    function withCatalogue(action) {
        if (root.catalogue) {
            action(root.catalogue);
        } else if (root.phone) {
            root.phone.currentPage = 0;
            Qt.callLater(() => {
                if (root.catalogue)
                    action(root.catalogue);
            });
        }
    }

    function shownBill() {
        if (root.billOnTop)
            return root.billOnTop;
        if (root.phone && root.phone.currentPage === 2)
            return root.phone.bill;
        return null;
    }

    function openBill() {
        if (root.orderPanel)
            root.orderPanel.openBill();
        else
            Navigator.pushNamed("/generatebill");
    }

    // The bill page's own "Confirm Order  ": opens it first when it is not shown.
    function confirmOrder() {
        const confirm = () => {
            const bill = root.shownBill();
            if (bill && bill.pageState.canConfirm)
                bill.confirmDialog.open();
        };
        if (root.shownBill()) {
            confirm();
        } else {
            root.openBill();
            Qt.callLater(confirm);
        }
    }

    Shortcut {
        sequence: "F1"
        enabled: root.active
        onActivated: sheet.open()
    }
    Shortcut {
        sequence: "F2"
        enabled: root.active
        onActivated: root.withOrderPanel(panel => panel.newOrder())
    }
    Shortcut {
        sequence: "F3"
        enabled: root.active
        onActivated: root.withOrderPanel(panel => panel.focusBarcode())
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.active
        onActivated: root.withCatalogue(catalogue => catalogue.searchField.forceActiveFocus())
    }
    Shortcut {
        sequence: "F9"
        enabled: root.active
        onActivated: root.openBill()
    }
    Shortcut {
        sequence: "F10"
        enabled: root.active || !!root.billOnTop
        onActivated: root.confirmOrder()
    }
    Shortcut {
        sequences: ["+", "Shift++"]
        enabled: root.lineKeys
        onActivated: root.orderPanel.increaseSelected()
    }
    Shortcut {
        sequence: "-"
        enabled: root.lineKeys
        onActivated: root.orderPanel.decreaseSelected()
    }
    Shortcut {
        sequence: "Delete"
        enabled: root.lineKeys
        onActivated: root.orderPanel.removeSelected()
    }
    Shortcut {
        sequence: "Up"
        enabled: root.active && root.orderPanel !== null
        onActivated: root.orderPanel.moveSelection(-1)
    }
    Shortcut {
        sequence: "Down"
        enabled: root.active && root.orderPanel !== null
        onActivated: root.orderPanel.moveSelection(1)
    }

    ShortcutsSheet {
        id: sheet
    }
}
