import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Tillwise

// The camera scan: the camera's picture over the whole window with a scan line, "Cancel" and a
// torch toggle where the camera has one. The first code read closes the view and is handed on;
// a cancelled scan hands on nothing. Without a camera it says so and offers only "Cancel".
Popup {
    id: root

    // Looked up each time the view opens (a camera may have been plugged in); the camera and its
    // session exist only while the view is open and a camera is there.
    property bool hasCamera: false
    // While the view is open on a camera.
    property Camera camera: null
    readonly property alias reader: reader

    signal scanned(string code)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 400
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    // Esc cancels: the popup must hold the focus for that.
    focus: true

    onAboutToShow: hasCamera = scannerSettings.cameraAvailable
    onOpened: reader.reset()

    ScannerSettings {
        id: scannerSettings
    }

    CameraScanReader {
        id: reader

        onFound: code => {
            root.close();
            root.scanned(code);
        }
    }

    background: Rectangle {
        color: "black"
    }

    Item {
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: "Camera scan"

        Loader {
            id: cameraLoader

            anchors.fill: parent
            active: root.opened && root.hasCamera
            sourceComponent: cameraView
        }

        Label {
            visible: !root.hasCamera
            anchors.centerIn: parent
            text: "No camera found"
            color: "white"
            font.pixelSize: 22
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // The scan line sweeps the middle of the picture.
        Rectangle {
            id: scanLine

            visible: root.hasCamera
            x: parent.width * 0.1
            width: parent.width * 0.8
            height: 2
            color: "#ff6666"

            SequentialAnimation on y {
                running: root.opened && root.hasCamera
                loops: Animation.Infinite
                NumberAnimation {
                    from: scanLine.parent.height * 0.3
                    to: scanLine.parent.height * 0.7
                    duration: 1200
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    from: scanLine.parent.height * 0.7
                    to: scanLine.parent.height * 0.3
                    duration: 1200
                    easing.type: Easing.InOutQuad
                }
            }
        }

        RowLayout {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 24
            spacing: 16

            Button {
                text: "Cancel"
                font.capitalization: Font.MixedCase
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: root.close()
            }
            Button {
                visible: root.camera !== null && root.camera.isTorchModeSupported(Camera.TorchOn)
                checkable: true
                text: checked ? "Torch off" : "Torch on"
                font.capitalization: Font.MixedCase
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onCheckedChanged: {
                    if (root.camera)
                        root.camera.torchMode = checked ? Camera.TorchOn : Camera.TorchOff;
                }
            }
        }
    }

    Component {
        id: cameraView

        // qmllint disable unqualified
        CameraSession {
            id: session

            reader: reader
            Component.onCompleted: root.camera = session.camera
        }
        // qmllint enable unqualified
    }

    component CameraSession: Item {
        id: session

        required property CameraScanReader reader
        readonly property alias camera: camera

        CaptureSession {
            camera: Camera {
                id: camera

                active: true
            }
            videoOutput: output
        }
        VideoOutput {
            id: output

            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
            Component.onCompleted: session.reader.videoSink = output.videoSink
        }
    }
}
