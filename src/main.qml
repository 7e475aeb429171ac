pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Tillwise

// The application window: theme, route stack and toast host. Hidden until placed, so the cashier
// never sees it jump.
ApplicationWindow {
    id: root

    property alias stack: stack

    title: state.title
    width: state.minimumSize.width > 0 ? state.minimumSize.width : 1000
    height: state.minimumSize.height > 0 ? state.minimumSize.height : 600
    minimumWidth: state.minimumSize.width
    minimumHeight: state.minimumSize.height
    flags: state.frameless ? (Qt.Window | Qt.FramelessWindowHint) : Qt.Window
    visible: false
    color: "white"

    Material.theme: Material.Light
    Material.primary: Material.DeepPurple
    Material.accent: Material.DeepPurple

    TillwiseState {
        id: state
    }

    StackView {
        id: stack

        // Named routes slide in from the right; plain ones use a short fade.
        property int transitionMs: state.transitionDuration
        property bool slide: true

        anchors.fill: parent
        focus: true

        pushEnter: Transition {
            NumberAnimation {
                property: stack.slide ? "x" : "opacity"
                from: stack.slide ? stack.width : 0
                to: stack.slide ? 0 : 1
                duration: stack.transitionMs
                easing.type: Easing.Linear
            }
        }
        // The page underneath stays in view until the new one covers it.
        pushExit: Transition {
            PauseAnimation {
                duration: stack.transitionMs
            }
        }
        popEnter: Transition {}
        popExit: Transition {
            NumberAnimation {
                property: "x"
                from: 0
                to: stack.width
                duration: stack.transitionMs
                easing.type: Easing.Linear
            }
        }
        replaceEnter: stack.pushEnter
        replaceExit: stack.pushExit

        function prepare(named: bool) {
            slide = named;
            transitionMs = named ? state.transitionDuration : 200;
        }
    }

    Connections {
        target: Navigator

        function onPushRequested(page: url, properties: var, named: bool) {
            stack.prepare(named);
            // The first page is there in the first frame; nothing slides into an empty window.
            stack.push(page, properties, stack.depth === 0 ? StackView.Immediate
                                                           : StackView.PushTransition);
        }
        function onReplaceRequested(page: url, properties: var, named: bool) {
            stack.prepare(named);
            stack.replace(page, properties);
        }
        function onPopRequested() {
            stack.prepare(true);
            stack.pop();
        }
        function onUnwindRequested(keep: int, page: url, properties: var) {
            stack.prepare(false);
            if (keep > 0)
                stack.pop(stack.get(keep - 1), StackView.Immediate);
            else
                stack.clear(StackView.Immediate);
            stack.push(page, properties);
        }
    }

    ToastHost {
        anchors.fill: parent
        z: 1000
    }

    Component.onCompleted: {
        Navigator.pushNamed("/");
        x = Screen.virtualX + (Screen.width - width) / 2;
        y = Screen.virtualY + (Screen.height - height) / 2;
        state.prepareToShow(root);
        root.show();
    }
}
