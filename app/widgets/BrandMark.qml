pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The product mark; `progress` draws the waves (1 = complete).
BrandMarkPainter {
    id: mark
    property real size: 48
    width: size
    height: size
    progress: 1
    Accessible.role: Accessible.Graphic
    Accessible.name: "Quorvex"
}
