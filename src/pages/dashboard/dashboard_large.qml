import QtQuick
import Tillwise

// The dashboard body for wide windows: tiles in rows of four.
DashboardBody {
    columns: 4
}
