#pragma once

// The accessibility tree of a window as a screen reader walks it (in process, through
// QAccessible, the same interfaces the AT-SPI bridge serves), and the checks every screen
// is held to.

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QQuickWindow;
class QQuickItem;

namespace quorvex::testing {

// Turns accessibility on as a running screen reader does. Qt's controls then behave as
// they do for one: Qt 6.4's buttons and text fields write their own states over what the
// QML declares as it turns on, which an offscreen test would otherwise never see.
void turnOnAccessibility();
void turnOffAccessibility();

struct AccessibleNode {
    QAccessibleInterface* iface = nullptr;
    QString path; // the roles and names above it, for messages
};

// The window's tree, depth first, leaving out what is not showing (and what lies under it).
QList<AccessibleNode> accessibleTree(QQuickWindow* window);
// One line per node, indented: role, name, states, value. For a failing test's message.
QString describeTree(QQuickWindow* window);

// What a screen-reader user would miss in the window, one line each (none: nothing):
// - an interactive element (a button, a check box, a tab, a field, anything focusable that
//   is no text) without a name;
// - a check box or radio button that reports no checkable state, or a checked state that
//   is not the one shown (the control's `checked`, or its row's);
// - a drawn switch (ToggleSwitch) with no check box around it that reports its state;
// - a navigation destination that is not a page tab, or whose selected state is not shown;
// - a dropdown (FormDropdown) that is no combo box with its value and a press action;
// - a heading without text;
// - a password field whose text, or any part of it, reaches assistive technology unmasked.
QStringList accessibilityProblems(QQuickWindow* window);

// The visible texts a screen reader cannot reach: a Text that is neither in the tree itself
// nor part of the name, description or value of the element that holds it (a button's label).
QStringList unreadTexts(QQuickWindow* window);

// The accessible interface that stands for `item` in the tree: its own, else the one of the
// first of its ancestors that is in the tree. Null when none is.
QAccessibleInterface* accessibleFor(QQuickItem* item);

// Records the accessibility events sent while it lives (in place of the platform's bridge).
class AccessibilityEvents {
public:
    AccessibilityEvents();
    ~AccessibilityEvents();
    struct Event {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
    };
    QList<Event> events() const;
    // The texts of the notifications and alerts that became visible: what a screen reader
    // announces by itself.
    QStringList announced() const;
    void clear();
};

} // namespace quorvex::testing
