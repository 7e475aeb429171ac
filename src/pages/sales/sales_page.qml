import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tillwise

// The page's content: header with the count and the search, then the orders, loaded a page at a
// time as the list reaches its end.
Item {
    id: root

    required property SalesScreenState pageState
    required property real windowWidth
    readonly property SalesListModel sales: pageState.sales
    readonly property alias list: list

    signal loadRequested(QtObject order)
    signal printRequested(QtObject order)

    QtObject {
        id: _private

        // Sale numbers of the rows shown open; kept here so a row scrolled away and back stays open.
        property var expanded: ({})

        function toggle(saleNo: string) {
            const next = Object.assign({}, expanded);
            if (next[saleNo])
                delete next[saleNo];
            else
                next[saleNo] = true;
            expanded = next;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SalesHeader {
            Layout.fillWidth: true
            totalCount: root.sales.totalCount
            maxFieldWidth: root.windowWidth / 2
            maxLength: root.pageState.searchMaxLength
            onSearchEdited: text => root.pageState.searchText = text
        }

        Rectangle {
            color: "white"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AnimatedLoader {
                anchors.centerIn: parent
                visible: !root.sales.ready && root.pageState.failureText === ""
            }

            SalesFailureLine {
                anchors.centerIn: parent
                width: Math.min(parent.width - 16, 360)
                visible: !root.sales.ready && text !== ""
                text: root.pageState.failureText
                onRetry: root.pageState.retry()
            }

            Label {
                anchors.centerIn: parent
                visible: root.sales.ready && list.count === 0 && !root.sales.loading
                         && root.pageState.failureText === ""
                text: root.sales.count === 0 ? qsTr("No sales yet.")
                                             : qsTr("No sales match the search.")
                font.pixelSize: 15
                color: "#333333"
            }

            ListView {
                id: list

                objectName: "salesList"
                anchors.fill: parent
                visible: root.sales.ready
                clip: true
                spacing: 6
                topMargin: 4
                bottomMargin: 4
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.pageState.shown
                ScrollBar.vertical: ScrollBar {}

                ListEndWatch {
                    view: list
                    rows: root.pageState.shown.count
                    automatic: root.pageState.failureText === ""
                    onReachedEnd: (offset, maxExtent) => root.pageState.loadMoreSales(offset, maxExtent)
                }
                // Dragging the list puts the on-screen keyboard away. Qt 6.4 types Qt.inputMethod
                // as a plain QObject, so the lint cannot see hide().
                onDraggingChanged: if (dragging) Qt.inputMethod.hide() // qmllint disable type

                // Qt 6.4 fails to build a bound component once this file itself comes from another file's
                // component, so these stay unbound and the lint's unqualified check is off for them alone.
                // qmllint disable unqualified
                delegate: SalesWidget {
                    required property string saleNo

                    x: 6
                    width: ListView.view.width - 12
                    expanded: _private.expanded[saleNo] === true
                    onToggleRequested: _private.toggle(saleNo)
                    onLoadRequested: root.loadRequested(order)
                    onPrintRequested: root.printRequested(order)
                }

                footer: SalesFailureLine {
                    width: ListView.view.width
                    visible: root.sales.ready && (text !== "" || note !== "")
                    height: visible ? implicitHeight : 0
                    text: root.pageState.failureText
                    note: root.sales.skippedCount > 0
                          ? qsTr("%n sale(s) could not be read.", "", root.sales.skippedCount) : ""
                    onRetry: root.pageState.retry()
                }
                // qmllint enable unqualified
            }
        }

        AnimatedLoader {
            visible: root.sales.ready && root.sales.loading
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.preferredHeight: visible ? implicitHeight : 0
        }
    }
}
