pragma ComponentBehavior: Bound
import QtQuick
import Tillwise

// Shows exactly one of five alternatives, chosen by the space this item is given (not the
// window). Handing the same Component to two classes keeps its instance when the space moves
// between them.
Item {
    id: root

    required property Component tiny
    required property Component phone
    required property Component tablet
    required property Component largeTablet
    required property Component computer

    readonly property int widthClass: WidthClasses.classify(width, height)
    readonly property alias item: loader.item

    Loader {
        id: loader

        anchors.fill: parent
        sourceComponent: {
            switch (root.widthClass) {
            case WidthClasses.Tiny:
                return root.tiny;
            case WidthClasses.Phone:
                return root.phone;
            case WidthClasses.Tablet:
                return root.tablet;
            case WidthClasses.LargeTablet:
                return root.largeTablet;
            }
            return root.computer;
        }
    }
}
