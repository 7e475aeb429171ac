pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// How the bill is paid, for a back end that takes tenders: a row per tender (cash, card, UPI)
// with its amount, for cash what was handed over with quick amounts, and the change due in large
// type. Stands in the place of the pay-type choice.
Pane {
    id: root

    required property TenderState tenders
    // The order is a draft: the tenders may change.
    property bool changesAllowed: true

    padding: 8
    Material.elevation: 1
    Accessible.role: Accessible.Grouping
    Accessible.name: "Payment"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Flow {
            Layout.fillWidth: true
            spacing: 6

            Label {
                height: 36
                text: "Pay By "
                font.pixelSize: 22
                font.bold: true
                verticalAlignment: Text.AlignVCenter
            }
            Repeater {
                model: root.changesAllowed ? root.tenders.unusedTypes : []

                Button {
                    id: addButton

                    required property string modelData

                    height: 36
                    topInset: 0
                    bottomInset: 0
                    text: "+ " + (addButton.modelData === "upi" ? "UPI"
                                  : addButton.modelData === "card" ? "Card" : "Cash")
                    font.capitalization: Font.MixedCase
                    flat: true
                    Material.foreground: "#1565C0"
                    Accessible.name: "Add " + addButton.text.substring(2)
                    Accessible.onPressAction: addButton.clicked()
                    onClicked: root.tenders.addTender(addButton.modelData)
                }
            }
        }

        Repeater {
            model: root.tenders

            ColumnLayout {
                id: tender

                required property int index
                required property string type
                required property string label
                required property string amountText
                required property string tenderedText
                required property money change
                required property string ref
                required property string problem
                required property var choices
                readonly property bool cash: tender.type === "cash"

                Layout.fillWidth: true
                spacing: 4

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    visible: tender.index > 0
                    color: "#BDBDBD"
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    ComboBox {
                        id: typeBox

                        Layout.preferredWidth: 104
                        enabled: root.changesAllowed
                        model: tender.choices.map(t => t === "upi" ? "UPI"
                                                                   : t === "card" ? "Card" : "Cash")
                        currentIndex: 0
                        font.bold: true
                        Accessible.name: "Tender " + (tender.index + 1) + " type"
                        onActivated: i => {
                            root.tenders.setType(tender.index, tender.choices[i]);
                            // The row's own type always stands first.
                            typeBox.currentIndex = 0;
                        }
                    }
                    TextField {
                        id: amountField

                        Layout.fillWidth: true
                        Layout.minimumWidth: 80
                        enabled: root.changesAllowed
                        text: tender.amountText
                        placeholderText: "Amount"
                        horizontalAlignment: Text.AlignRight
                        font.pixelSize: 18
                        font.bold: true
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        validator: RegularExpressionValidator {
                            regularExpression: /^[0-9]{0,10}(\.[0-9]{0,2})?$/
                        }
                        Accessible.name: tender.label + " amount"
                        onTextEdited: root.tenders.setAmount(tender.index, amountField.text)
                    }
                    ToolButton {
                        id: removeButton

                        visible: root.changesAllowed && root.tenders.count > 1
                        text: "Remove"
                        display: AbstractButton.IconOnly
                        icon.source: "qrc:/Tillwise/pages/pos/icons/close.svg"
                        icon.color: "#C62828"
                        Accessible.name: "Remove " + tender.label
                        Accessible.onPressAction: removeButton.clicked()
                        onClicked: root.tenders.removeTender(tender.index)
                    }
                }

                // Cash: what the customer handed over, and the quick amounts.
                RowLayout {
                    visible: tender.cash
                    Layout.fillWidth: true
                    spacing: 6

                    Label {
                        text: "Handed over"
                        font.pixelSize: 15
                    }
                    TextField {
                        id: tenderedField

                        Layout.fillWidth: true
                        Layout.minimumWidth: 80
                        enabled: root.changesAllowed
                        text: tender.tenderedText
                        placeholderText: "Exact"
                        horizontalAlignment: Text.AlignRight
                        font.pixelSize: 18
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        validator: RegularExpressionValidator {
                            regularExpression: /^[0-9]{0,10}(\.[0-9]{0,2})?$/
                        }
                        Accessible.name: "Cash handed over"
                        onTextEdited: root.tenders.setTendered(tender.index, tenderedField.text)
                    }
                }
                Flow {
                    visible: tender.cash && root.changesAllowed
                    Layout.fillWidth: true
                    spacing: 6

                    Repeater {
                        model: tender.cash ? root.tenders.quickAmounts : []

                        Button {
                            id: quick

                            required property int index
                            required property money modelData

                            height: 40
                            topInset: 2
                            bottomInset: 2
                            text: quick.index === 0 ? "Exact" : "\u20B9" + quick.modelData.text.replace(/\.00$/, "")
                            font.capitalization: Font.MixedCase
                            font.bold: true
                            Material.background: "#E8F5E9"
                            Material.foreground: "#1B5E20"
                            Accessible.name: quick.index === 0 ? "Exact cash" : "Cash " + quick.modelData.text
                            Accessible.onPressAction: quick.clicked()
                            onClicked: root.tenders.setTendered(tender.index,
                                                                quick.index === 0 ? "" : quick.modelData.text)
                        }
                    }
                }

                TextField {
                    id: refField

                    visible: !tender.cash
                    Layout.fillWidth: true
                    enabled: root.changesAllowed
                    text: tender.ref
                    placeholderText: tender.type === "upi" ? "UPI reference (optional)"
                                                           : "Card slip no. (optional)"
                    maximumLength: 64
                    font.pixelSize: 15
                    Accessible.name: tender.label + " reference"
                    onTextEdited: root.tenders.setRef(tender.index, refField.text)
                }

                Label {
                    visible: tender.problem !== ""
                    Layout.fillWidth: true
                    text: tender.problem
                    color: "#C62828"
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: "#BDBDBD"
        }

        // The change due, large enough to read across the counter.
        RowLayout {
            Layout.fillWidth: true
            visible: root.tenders.quickAmounts.length > 0

            Label {
                Layout.fillWidth: true
                text: "Change due"
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                id: changeLabel

                text: "\u20B9" + root.tenders.change.text
                font.pixelSize: 40
                font.bold: true
                color: root.tenders.change.text !== "0.00" ? "#1B5E20" : "#424242"
                Accessible.role: Accessible.StaticText
                Accessible.name: "Change due " + root.tenders.change.text
            }
        }
        Label {
            id: balanceLine

            Layout.fillWidth: true
            text: root.tenders.balanced ? "Paid in full"
                  : root.tenders.balanceProblem !== "" ? root.tenders.balanceProblem
                  : "Check the tenders above"
            color: root.tenders.balanced ? "#2E7D32" : "#C62828"
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: balanceLine.text
        }
    }
}
