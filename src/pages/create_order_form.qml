pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tillwise

// The new-order form of the new-order sheet: the customer's number with suggestions from the
// back end, the name, and Submit / Reset. `submitted` says the new order is open.
Item {
    id: root

    readonly property CreateOrderFormState formState: formKey
    readonly property alias contactField: contactController
    readonly property alias nameField: nameController
    readonly property alias suggestionList: suggestionList
    signal submitted()

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 20

    // The form's key: saving, checking and resetting the form go through it.
    CreateOrderFormState {
        id: formKey

        network: NetworkUtils
        pos: PosProvider
        onSubmitted: root.submitted()
        onContactChanged: {
            if (contactController.text !== formKey.contact)
                contactController.text = formKey.contact;
        }
        onNameChanged: {
            if (nameController.text !== formKey.name)
                nameController.text = formKey.name;
        }
    }

    function submit() {
        // Both fields give up the keyboard before the checks run.
        root.forceActiveFocus();
        formKey.submit();
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 20
        // An on-screen keyboard makes room under the fields. Qt 6.4 types Qt.inputMethod as a
        // plain QObject, so the lint cannot see its properties.
        bottomMargin: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column

            x: 10
            y: 10
            width: scroller.width - 20
            spacing: 0

            OutlinedField {
                id: contactController

                label: "Contact Number"
                iconName: "smartphone"
                error: formKey.contactError
                inputMethodHints: Qt.ImhDialableCharactersOnly
                onEdited: {
                    const kept = formKey.contactEdited(contactController.text);
                    if (kept !== contactController.text)
                        contactController.text = kept;
                }
            }

            Rectangle {
                id: suggestionBox

                readonly property int state: formKey.suggestionsState

                visible: state !== CreateOrderFormState.Hidden
                Layout.fillWidth: true
                Layout.preferredHeight: {
                    if (state === CreateOrderFormState.Loading)
                        return 100;
                    if (state === CreateOrderFormState.Shown)
                        return Math.min(200, suggestionList.contentHeight);
                    return messageLine.implicitHeight + 20;
                }
                color: "white"
                border.color: "#E0E0E0"

                AnimatedLoader {
                    anchors.centerIn: parent
                    width: 50
                    height: 50
                    visible: suggestionBox.state === CreateOrderFormState.Loading
                }

                Label {
                    id: messageLine

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 12
                    visible: suggestionBox.state === CreateOrderFormState.Empty
                             || suggestionBox.state === CreateOrderFormState.Failed
                    text: formKey.suggestionsMessage
                    color: suggestionBox.state === CreateOrderFormState.Failed ? "#B00020" : "#212121"
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                ListView {
                    id: suggestionList

                    anchors.fill: parent
                    anchors.margins: 1
                    visible: suggestionBox.state === CreateOrderFormState.Shown
                    clip: true
                    model: formKey.suggestions
                    boundsBehavior: Flickable.StopAtBounds
                    Accessible.role: Accessible.List
                    Accessible.name: "Customer suggestions"
                    ScrollIndicator.vertical: ScrollIndicator {}

                    delegate: ItemDelegate {
                        id: suggestion

                        required property int index
                        required property string label

                        width: ListView.view.width
                        height: 40
                        text: label
                        font.pixelSize: 14
                        Accessible.name: label
                        Accessible.onPressAction: clicked()
                        onClicked: formKey.chooseSuggestion(index)

                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: "#E0E0E0"
                        }
                    }
                }
            }

            // The name field between its two 10-unit gaps.
            ColumnLayout {
                id: buildFormName

                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                spacing: 0

                OutlinedField {
                    id: nameController

                    label: "Name"
                    iconName: "person"
                    error: formKey.nameError
                    counter: nameController.text.length + "/" + formKey.nameMaxLength
                    fontSize: 20
                    onEdited: {
                        const kept = formKey.nameEdited(nameController.text);
                        if (kept !== nameController.text)
                            nameController.text = kept;
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                visible: !formKey.isSubmitting
            }
            AnimatedLoader {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                visible: formKey.isSubmitting
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 20

                Button {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Submit"
                    enabled: !formKey.isSubmitting
                    Material.background: "#00897B"
                    Material.foreground: "white"
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: root.submit()
                }
                Button {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Reset"
                    enabled: !formKey.isSubmitting
                    Material.background: "#4FC3F7"
                    Material.foreground: "white"
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: formKey.reset()
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 6
                visible: text.length > 0
                text: formKey.submitError
                color: "#B00020"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    // An outlined one-line field with an icon, its label above, its check's message and an
    // optional counter under it.
    component OutlinedField: ColumnLayout {
        id: field

        required property string label
        required property string iconName
        required property string error
        property string counter: ""
        property int fontSize: 16
        property alias text: input.text
        property alias inputMethodHints: input.inputMethodHints
        readonly property alias input: input
        signal edited()

        Layout.fillWidth: true
        spacing: 2

        Label {
            text: field.label
            color: input.activeFocus ? "#003366" : "#616161"
            font.pixelSize: 13
        }

        TextField {
            id: input

            Layout.fillWidth: true
            placeholderText: field.label
            font.pixelSize: field.fontSize
            leftPadding: 40
            topPadding: 10
            bottomPadding: 10
            Accessible.name: field.label
            onTextEdited: field.edited()

            background: Rectangle {
                radius: 4
                color: "white"
                border.width: input.activeFocus ? 2 : 1
                border.color: field.error.length > 0 ? "#B00020"
                                                     : input.activeFocus ? "#003366" : "#9E9E9E"
            }

            Image {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Tillwise/assets/icons/" + field.iconName + ".svg"
                sourceSize.width: 22
                sourceSize.height: 22
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: field.error.length > 0 || field.counter.length > 0

            Label {
                Layout.fillWidth: true
                text: field.error
                color: "#B00020"
                font.pixelSize: 12
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Label {
                visible: field.counter.length > 0
                text: field.counter
                color: "#616161"
                font.pixelSize: 12
            }
        }
    }
}
