import QtQuick
import QtQuick.Controls

// Every page on the route stack: it knows the name of its route and the argument it was given.
Page {
    // "null" for a route without a name.
    property string routeName: "null"
    property var routeArgument
}
