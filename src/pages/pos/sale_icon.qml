import QtQuick
import QtQuick.Controls.impl

// One of the sale pages' icons, tinted.
IconImage {
    required property string iconName

    source: "qrc:/Tillwise/pages/pos/icons/" + iconName + ".svg"
    sourceSize.width: 18
    sourceSize.height: 18
    width: sourceSize.width
    height: sourceSize.height
    color: "#1E3A5F"
}
