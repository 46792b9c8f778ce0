import QtQuick
import VintrelRemote.Theme

// A small line chart of recent values in the accent colour unless given one.
SparklineDrawing {
    color: Theme.accent
    Accessible.ignored: true
}
