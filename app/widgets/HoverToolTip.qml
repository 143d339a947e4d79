pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// The tooltip of `owner`, made the first time it is to show: lists make their buttons in
// every row they show, and most rows are never pointed at. Loaded from its file: Qt 6.4's
// Loader cannot create an inline component of a file with bound components.
Loader {
    id: lazy
    required property Item owner
    // Usually the owner's `hovered`.
    property bool shown: false
    property string text
    // The tooltip's objectName, for tests that find it.
    property string tipName: lazy.owner.objectName + "Tip"

    onShownChanged: {
        if (lazy.shown && !lazy.item)
            lazy.setSource("ThemedToolTip.qml", { parent: lazy.owner, objectName: lazy.tipName });
    }
    onLoaded: {
        const tip = lazy.item as ThemedToolTip;
        tip.text = Qt.binding(() => lazy.text);
        tip.visible = Qt.binding(() => lazy.shown);
    }
}
