pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// "Business customer" on the bill page: the GSTIN, name and address the invoice names, folded
// away until the cashier opens it. The GSTIN is checked as it is typed.
Pane {
    id: root

    required property BusinessCustomer customer
    // The order is a draft: the fields may change.
    property bool changesAllowed: true
    property bool expanded: root.customer.gstin !== "" || root.customer.name !== ""
                            || root.customer.address !== ""

    padding: 8
    Material.elevation: 1
    Accessible.role: Accessible.Grouping
    Accessible.name: "Business customer"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        CheckBox {
            id: expander

            text: "Business customer"
            checked: root.expanded
            font.bold: true
            padding: 0
            Accessible.name: expander.text
            Accessible.onPressAction: {
                expander.toggle();
                expander.toggled();
            }
            onToggled: {
                root.expanded = expander.checked;
                if (!expander.checked)
                    root.customer.clear();
            }
        }

        TextField {
            id: gstinField

            visible: root.expanded
            Layout.fillWidth: true
            enabled: root.changesAllowed
            text: root.customer.gstin
            placeholderText: "GSTIN (15 characters)"
            maximumLength: 20
            font.pixelSize: 16
            font.family: "DejaVu Sans Mono"
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            Accessible.name: "Buyer GSTIN"
            // The state keeps it as a GSTIN is written (upper case, no spaces) and the binding
            // above shows it so.
            onTextEdited: root.customer.gstin = gstinField.text
        }
        Label {
            id: gstinCheck

            readonly property bool wrong: root.customer.gstinProblem !== ""

            visible: root.expanded && (gstinCheck.wrong || root.customer.gstinNote !== "")
            Layout.fillWidth: true
            text: gstinCheck.wrong ? root.customer.gstinProblem : root.customer.gstinNote
            color: gstinCheck.wrong ? "#C62828" : "#2E7D32"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: gstinCheck.text
        }
        TextField {
            id: nameField

            visible: root.expanded
            Layout.fillWidth: true
            enabled: root.changesAllowed
            text: root.customer.name
            placeholderText: "Business name"
            maximumLength: 100
            font.pixelSize: 16
            Accessible.name: "Buyer name"
            onTextEdited: root.customer.name = nameField.text
        }
        TextField {
            id: addressField

            visible: root.expanded
            Layout.fillWidth: true
            enabled: root.changesAllowed
            text: root.customer.address
            placeholderText: "Address"
            maximumLength: 300
            font.pixelSize: 16
            Accessible.name: "Buyer address"
            onTextEdited: root.customer.address = addressField.text
        }
    }
}
