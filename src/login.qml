pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tillwise

// The sign-in page: a bouncing logo over the background picture and a contact / password form.
RoutePage {
    id: root

    readonly property LoginPageState pageState: loginState
    // The logo's growth, eased with a bounce at the end: 0 to 1 over two seconds.
    property real logoValue: 0
    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    // The form's width by the window's width class.
    readonly property real formWidth: {
        if (WidthClasses.isComputer(windowWidth) || WidthClasses.isLargeTablet(windowWidth))
            return windowWidth * 0.6;
        if (WidthClasses.isTablet(windowWidth))
            return windowWidth * 0.7;
        return Math.max(0, root.width - 40);
    }

    background: Image {
        source: "qrc:/Tillwise/assets/sign_in_background.jpg"
        fillMode: Image.PreserveAspectCrop
    }

    LoginPageState {
        id: loginState

        navigator: Navigator
        network: NetworkUtils
        onMessage: text => Toasts.showSnackBar(text, root)
    }

    NumberAnimation {
        id: _logoAnimationController

        target: root
        property: "logoValue"
        from: 0
        to: 1
        duration: 2000
        easing.type: Easing.OutBounce
        running: true
    }

    function login() {
        root.forceActiveFocus();
        loginState.submit(contactField.text, passwordField.text);
    }

    // The cashier starts typing the contact at once.
    Component.onCompleted: contactField.takeFocus()

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 40)
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column

            anchors.centerIn: parent
            width: root.formWidth + 10
            spacing: 12

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 250

                Image {
                    anchors.centerIn: parent
                    width: root.logoValue * 150
                    height: root.logoValue * 150
                    source: "qrc:/Tillwise/assets/logo.png"
                    // Decoded once at its full drawn size; mipmaps would warn on every start.
                    sourceSize.width: 150 * Screen.devicePixelRatio
                    sourceSize.height: 150 * Screen.devicePixelRatio
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Tillwise Pos"
                }
            }

            LoginField {
                id: contactField

                hint: "Contact"
                iconName: "phone"
                error: loginState.contactError
                Layout.preferredWidth: root.formWidth
                digitsOnly: true
                digitsLimit: loginState.fieldMaxLength
                inputMethodHints: Qt.ImhDigitsOnly
                onAccepted: passwordField.takeFocus()
            }

            LoginField {
                id: passwordField

                hint: "Password"
                iconName: "lock"
                error: loginState.passwordError
                Layout.preferredWidth: root.formWidth
                maximumLength: loginState.fieldMaxLength
                echoMode: TextInput.Password
                onAccepted: root.login()
            }

            // Its place is kept while hidden, so nothing moves when it shows.
            Spinner {
                objectName: "signingIn"
                running: loginState.loading
                opacity: running ? 1 : 0
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                color: Qt.rgba(1, 1, 1, 0.6)
                Accessible.name: qsTr("Signing in")
                Accessible.ignored: !running
            }

            Button {
                id: loginButton

                text: "Login"
                Layout.alignment: Qt.AlignHCenter
                Layout.minimumWidth: root.formWidth + 10
                Layout.preferredHeight: 52
                Material.background: "#FF5252"
                Material.foreground: "white"
                Material.elevation: 0
                font.pixelSize: 20
                font.capitalization: Font.MixedCase
                enabled: loginState.canSubmit
                Accessible.name: text
                Accessible.onPressAction: clicked()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: root.login()

                FocusRing {
                    control: loginButton
                }
            }

            Label {
                // A server address the till refuses: say so instead of signing in anywhere else.
                visible: text.length > 0
                text: loginState.blockedReason
                color: "white"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.preferredWidth: root.formWidth
                Layout.alignment: Qt.AlignHCenter
                Accessible.name: text
            }

            Label {
                objectName: "notRemembered"
                visible: !AuthUtils.remembersSignIn
                text: qsTr("No keyring on this machine: the sign-in lasts until Tillwise closes.")
                color: "white"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.preferredWidth: root.formWidth
                Layout.alignment: Qt.AlignHCenter
                Accessible.name: text
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: root.formWidth
                spacing: 20
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
            }
        }
    }

    // On Windows the frameless window is moved and closed from a strip across the top.
    Item {
        visible: Platform.isWindows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40

        MoveArea {
            anchors.fill: parent
        }
        WindowButtons {
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height
        }
    }

    // A form field in translucent black with a white icon, and its check's message under it.
    component LoginField: ColumnLayout {
        id: field

        required property string hint
        required property string iconName
        required property string error
        property alias text: input.text
        property alias echoMode: input.echoMode
        property alias maximumLength: input.maximumLength
        property alias inputMethodHints: input.inputMethodHints
        // Digits only, at most digitsLimit of them; a pasted number keeps its own last digits.
        property bool digitsOnly: false
        property int digitsLimit: -1
        signal accepted()

        function takeFocus() {
            input.forceActiveFocus();
        }

        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: false
        spacing: 4

        TextField {
            id: input

            Layout.fillWidth: true
            placeholderText: field.hint
            placeholderTextColor: "white"
            color: "white"
            font.pixelSize: 20
            leftPadding: 48
            topPadding: 14
            bottomPadding: 14
            Material.accent: "white"
            Accessible.name: field.hint
            onAccepted: field.accepted()

            // The text before the latest change, whichever of the two signals comes first.
            property string _current
            property string _beforeChange
            onTextChanged: {
                _beforeChange = _current;
                _current = text;
            }
            onTextEdited: {
                if (!field.digitsOnly)
                    return;
                const before = _current === text ? _beforeChange : _current;
                const kept = FormChecks.digitsEdit(before, text, field.digitsLimit);
                if (kept.text !== text)
                    text = kept.text;
                cursorPosition = kept.cursor;
            }

            background: Rectangle {
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.45)
            }

            Image {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/Tillwise/assets/icons/" + field.iconName + ".svg"
                sourceSize.width: 22
                sourceSize.height: 22
            }
        }

        Label {
            visible: field.error.length > 0
            text: field.error
            color: "#FF8A80"
            font.pixelSize: 13
            Layout.leftMargin: 12
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
