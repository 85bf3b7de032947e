import QtQuick
import Tidewick

// A small separator dot between header values.
Rectangle {
    width: 3
    height: 3
    radius: 1.5
    color: Theme.withAlpha(Theme.secondary, 0.5)
}
