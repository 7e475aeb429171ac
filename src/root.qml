import QtQuick
import QtQuick.Controls
import Tillwise

// The auth gate: a waiting screen, then the sign-in page or the dashboard in its own place.
RoutePage {
    id: root

    RootPageState {
        id: gate

        auth: AuthUtils
    }

    Loader {
        anchors.fill: parent
        sourceComponent: gate.determined ? verdict : waitingScreen
    }

    // These components read this file's ids, and other Loaders build them. Qt 6.4 cannot bind such
    // components to their file (a bound one fails once another Loader builds it), so the lint's
    // unqualified-access check is off for them alone.
    // qmllint disable unqualified
    Component {
        id: waitingScreen

        Item {
            Image {
                anchors.fill: parent
                source: "assets/sign_in_background.jpg"
                fillMode: Image.PreserveAspectCrop
            }
            Column {
                anchors.centerIn: parent
                spacing: Math.max(0, (root.height - 280) / 3)
                Image {
                    width: 180
                    height: 180
                    sourceSize.width: 180 * Screen.devicePixelRatio
                    sourceSize.height: 180 * Screen.devicePixelRatio
                    source: "assets/logo.png"
                    fillMode: Image.PreserveAspectFit
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Spinner {
                    width: 100
                    height: 100
                    strokeWidth: 2
                    color: "white"
                    anchors.horizontalCenter: parent.horizontalCenter
                    Accessible.name: qsTr("Loading")
                }
            }
        }
    }

    // The verdict stands in the gate's own place and keeps the gate's route name, so the
    // drawer highlights "Home".
    Component {
        id: verdict

        Loader {
            sourceComponent: gate.signedIn ? dashboard : login
        }
    }

    Component {
        id: login

        LoginPage {
            routeName: root.routeName
        }
    }

    Component {
        id: dashboard

        Dashboard {
            routeName: root.routeName
        }
    }
    // qmllint enable unqualified
}
