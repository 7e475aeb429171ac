import QtQuick
import Tillwise

// The dashboard body for narrow windows: tiles in rows of two.
DashboardBody {
    columns: 2
}
