/*
 * Compares what a window shows with what it tells a screen reader. One walk goes down the
 * accessibility interfaces from the window and gives the nodes with their paths; another goes down
 * the visible Qt Quick items, and small helpers lead from an item to the interface that stands for
 * it. The checks use both walks, since a control missing from the accessibility tree can be found
 * only from its drawn item. Problems come back as lines of text, so an empty list means that the
 * checks found nothing. Apart from the walks, a recorder puts its own handler in place of Qt's
 * accessibility update handler and keeps the events in file-wide state.
 */
#include "support/accessibility_walk.h"

#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <optional>

namespace quorvex::testing {

namespace {

QPlatformAccessibility* platformAccessibility()
{
    // Null without a platform integration, and possibly with one, so callers test the result
    // before use.
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

QString roleName(QAccessible::Role role)
{
    // A role value without an enum key has no name; it is written in hexadecimal without a prefix,
    // so 1024 becomes "400".
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(int(role), 16);
}

// What a user acts on; text, headings, images and containers are read, not used.
bool interactive(const QAccessibleInterface* i)
{
    switch (i->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::HotkeyField:
        return true;
    case QAccessible::StaticText:
    case QAccessible::Heading:
    case QAccessible::Paragraph:
    case QAccessible::Graphic:
    case QAccessible::AlertMessage:
    case QAccessible::Notification:
    case QAccessible::ProgressBar:
    case QAccessible::Indicator:
    case QAccessible::ScrollBar:
        return false;
    default:
        // Roles in neither list are decided by focus: a pane that takes keyboard focus needs a
        // name, one that does not counts as a container.
        return i->state().focusable;
    }
}

// Trimmed, so a name made of spaces counts as no name in the checks below.
QString nameOf(const QAccessibleInterface* i) { return i->text(QAccessible::Name).trimmed(); }

QString label(const QAccessibleInterface* i)
{
    return roleName(i->role()) + QStringLiteral(" '") + nameOf(i) + QLatin1Char('\'');
}

// Appends a node before its children. An invisible or invalid node ends its branch, so a visible
// child beneath it is left out too. The depth limit ends the recursion should interfaces name each
// other as children. The nodes borrow their interfaces from Qt and are good only while the
// window's objects live.
void walk(QAccessibleInterface* i, const QString& path, QList<AccessibleNode>& out, int depth)
{
    if (!i || !i->isValid() || i->state().invisible || depth > 200)
        return;
    out.append({i, path});
    // The path handed to the children includes this node, while the node's own path stops at its
    // parent: a button in a dialog gets "Window 'Main' > Dialog 'Keypad'", and a message adds the
    // button's label itself.
    const QString here = path.isEmpty() ? label(i) : path + QStringLiteral(" > ") + label(i);
    for (int c = 0; c < i->childCount(); ++c)
        walk(i->child(c), here, out, depth + 1);
}

void collectItems(QQuickItem* item, QList<QQuickItem*>& out)
{
    // isVisible() is already false when an ancestor is hidden, but stays true at opacity 0; a
    // caller that cares about opacity tests it itself.
    if (!item || !item->isVisible())
        return;
    out.append(item);
    for (QQuickItem* child : item->childItems())
        collectItems(child, out);
}

// Every visible item of the window, popups included (they live in its overlay).
QList<QQuickItem*> visibleItems(QQuickWindow* window)
{
    QList<QQuickItem*> out;
    // Starts one level higher when the content item has a parent, so that the content item's
    // siblings are walked too.
    QQuickItem* root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    collectItems(root, out);
    return out;
}

// Whether the item is an instance of the module's QML type `type`.
bool isType(const QObject* object, const char* type)
{
    // The QML engine adds a suffix to the class name of a type written in QML, as in
    // "ToggleSwitch_QMLTYPE_12". Matching up to the suffix's underscore keeps a type such as
    // "ToggleSwitchRow" from passing as "ToggleSwitch".
    const QByteArray name = object->metaObject()->className();
    return name == type || name.startsWith(QByteArray(type) + "_QMLTYPE_") || name.startsWith(QByteArray(type) + "_QML_");
}

// Climbs from the interface to the window, the reverse of walk(). Having an interface is not
// enough to be in the tree: a hidden ancestor cuts it off, and so does a parent that does not list
// it as a child, because a reader coming down from the window would not meet it.
bool inTree(QAccessibleInterface* i)
{
    // The window's own interface has no parent; everything else hangs from it.
    for (int depth = 0; i && depth < 200; ++depth) {
        if (i->state().invisible)
            return false;
        if (i->role() == QAccessible::Window)
            return true;
        QAccessibleInterface* parent = i->parent();
        if (!parent || parent->indexOfChild(i) < 0)
            return false;
        i = parent;
    }
    return false;
}

// The check box that stands for a drawn switch: the control it is drawn in, or the row's
// tap target over it (a KeyTap beside the switch that covers the row).
QAccessibleInterface* checkBoxAround(QQuickItem* item)
{
    // Taken in scene coordinates so it can be compared with candidates that have other parents. A
    // 40 by 20 switch at (300, 14) has its centre at (320, 24), inside a 360 by 48 tap target at
    // (0, 0) but outside the same target of the next row, at (0, 48).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickItem* a = item;
    // Looks at the item and up to three ancestors, with their direct children, nearest level
    // first. Going further up would bring in controls that have less to do with this switch.
    for (int up = 0; a && up < 4; ++up, a = a->parentItem()) {
        QList<QQuickItem*> candidates{a};
        candidates += a->childItems();
        for (QQuickItem* c : std::as_const(candidates)) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(c);
            if (!i || i->role() != QAccessible::CheckBox || !inTree(i))
                continue;
            if (c->mapRectToScene(QRectF(0, 0, c->width(), c->height())).contains(centre))
                return i;
        }
    }
    return nullptr;
}

// The `checked` a check box stands for: its object's own while it is checkable, else
// that of the row around it that declares one. None when neither has it.
std::optional<bool> shownChecked(QObject* object)
{
    // An object that is not an item gives null here, and so no answer. Otherwise the item and up
    // to two parents are asked.
    QQuickItem* item = qobject_cast<QQuickItem*>(object);
    for (int up = 0; item && up < 3; ++up, item = item->parentItem()) {
        const int checked = item->metaObject()->indexOfProperty("checked");
        if (checked < 0)
            continue;
        const int checkable = item->metaObject()->indexOfProperty("checkable");
        // A button that is not checkable still has a `checked`, which says nothing about what is
        // drawn. With checkable false on the button and checked true on its row, the row's true is
        // returned.
        if (checkable >= 0 && !item->property("checkable").toBool())
            continue;
        return item->property("checked").toBool();
    }
    return std::nullopt;
}

} // namespace

void turnOnAccessibility()
{
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(true);
}

void turnOffAccessibility()
{
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(false);
}

QList<AccessibleNode> accessibleTree(QQuickWindow* window)
{
    QList<AccessibleNode> out;
    walk(QAccessible::queryAccessibleInterface(window), QString(), out, 0);
    return out;
}

QString describeTree(QQuickWindow* window)
{
    QString text;
    // Held in a std::function so that the lambda can call itself by name. It stops at the same
    // nodes as walk(), so the text shows the nodes that accessibleTree() gives. A check box one
    // level down reads "  CheckBox 'Mute' [focusable unchecked]".
    const std::function<void(QAccessibleInterface*, int)> dump = [&](QAccessibleInterface* i, int depth) {
        if (!i || !i->isValid() || i->state().invisible || depth > 200)
            return;
        const QAccessible::State s = i->state();
        QStringList states;
        if (s.focusable)
            states << QStringLiteral("focusable");
        // Neither word appears for a node that is not checkable, which tells a missing state from
        // an unchecked one.
        if (s.checkable)
            states << (s.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        if (s.pressed)
            states << QStringLiteral("pressed");
        if (s.selected)
            states << QStringLiteral("selected");
        if (s.modal)
            states << QStringLiteral("modal");
        text += QString(depth * 2, QLatin1Char(' ')) + label(i);
        if (!states.isEmpty())
            text += QStringLiteral(" [") + states.join(QLatin1Char(' ')) + QLatin1Char(']');
        const QString value = i->text(QAccessible::Value);
        if (!value.isEmpty())
            text += QStringLiteral(" = '") + value + QLatin1Char('\'');
        const QString description = i->text(QAccessible::Description);
        if (!description.isEmpty())
            text += QStringLiteral(" (") + description + QLatin1Char(')');
        text += QLatin1Char('\n');
        for (int c = 0; c < i->childCount(); ++c)
            dump(i->child(c), depth + 1);
    };
    dump(QAccessible::queryAccessibleInterface(window), 0);
    return text;
}

QAccessibleInterface* accessibleFor(QQuickItem* item)
{
    for (QQuickItem* a = item; a; a = a->parentItem()) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(a);
        // An interface that exists but hangs outside the tree is passed over, and the search goes
        // on with the parent item.
        if (i && inTree(i))
            return i;
    }
    return nullptr;
}

QStringList unreadTexts(QQuickWindow* window)
{
    QStringList out;
    for (QQuickItem* item : visibleItems(window)) {
        // A text at opacity 0 still counts as visible in Qt Quick, so it is left out here. The
        // test is on the text's own opacity, not on that of its ancestors.
        if (!item->inherits("QQuickText") || item->opacity() == 0)
            continue;
        const QString text = item->property("text").toString().trimmed();
        if (text.isEmpty())
            continue;
        bool read = false;
        // The element that reads it: the text itself, an element around it, or one beside it
        // that stands for the row or pill they share (a KeyTap).
        for (QQuickItem* a = item; a && !read; a = a->parentItem()) {
            // The climb goes up to the root, taking in the direct children at each level, and
            // stops once a level has read the text.
            QList<QQuickItem*> candidates{a};
            candidates += a->childItems();
            for (QQuickItem* c : std::as_const(candidates)) {
                QAccessibleInterface* i = QAccessible::queryAccessibleInterface(c);
                if (!i || !inTree(i))
                    continue;
                // Part of a longer string is enough and case is ignored: a text "Mute" is read by
                // a button named "mute microphone".
                for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
                    read = read || i->text(kind).contains(text, Qt::CaseInsensitive);
            }
        }
        if (!read)
            out << text + QStringLiteral("  (") + QString::fromLatin1(item->parentItem()->metaObject()->className()) + QLatin1Char(')');
    }
    out.removeDuplicates();
    return out;
}

QStringList accessibilityProblems(QQuickWindow* window)
{
    // Gathers problems in three steps: the nodes of the accessibility tree, then the window's
    // direct children when a modal sheet is open, then the drawn items.
    QStringList problems;
    for (const AccessibleNode& node : accessibleTree(window)) {
        QAccessibleInterface* i = node.iface;
        const QString where = node.path + QStringLiteral(" > ") + label(i);
        const QAccessible::State s = i->state();
        // A combo box's text child is its value, named by the combo box.
        const bool comboValue = i->parent() && i->parent()->role() == QAccessible::ComboBox;
        if (interactive(i) && nameOf(i).isEmpty() && !comboValue)
            problems << QStringLiteral("no name: ") + where;
        if (i->role() == QAccessible::Heading && nameOf(i).isEmpty())
            problems << QStringLiteral("a heading without text: ") + where;
        if (i->role() == QAccessible::Dialog && nameOf(i).isEmpty())
            problems << QStringLiteral("a sheet without a name: ") + where;
        if (i->role() == QAccessible::CheckBox || i->role() == QAccessible::RadioButton) {
            if (!s.checkable)
                problems << QStringLiteral("no checkable state: ") + where;
            else if (const auto shown = shownChecked(i->object()); shown && *shown != bool(s.checked))
                problems << QStringLiteral("checked is %1 on screen, %2 for a screen reader: ")
                                    .arg(*shown ? QStringLiteral("on") : QStringLiteral("off"),
                                         s.checked ? QStringLiteral("on") : QStringLiteral("off"))
                                + where;
        }
        QObject* object = i->object();
        // An echoMode of 0 is TextInput's Normal, which shows the text as typed; other modes hide
        // it or mask it.
        if (object && object->inherits("QQuickTextInput") && object->property("echoMode").toInt() != 0) {
            const QString secret = object->property("text").toString();
            // Assistive technology can get at the content by several ways, so the value, name,
            // description and text interface are checked together.
            QStringList heard{i->text(QAccessible::Value), i->text(QAccessible::Name), i->text(QAccessible::Description)};
            if (QAccessibleTextInterface* t = i->textInterface())
                heard << t->text(0, t->characterCount());
            if (!s.passwordEdit)
                problems << QStringLiteral("a hidden field not reported as a password field: ") + where;
            for (const QString& h : std::as_const(heard)) {
                // An empty string is contained in every string, so an empty field would be
                // reported without the first test.
                if (!secret.isEmpty() && h.contains(secret))
                    problems << QStringLiteral("a hidden field's text is readable: ") + where;
            }
        }
    }

    // What a modal sheet covers is out of the tree while it is open: the window's children
    // are that sheet and what opened over it.
    if (QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window)) {
        // Ends as the index of the last visible modal dialog, or -1 for none, which leaves the
        // second loop nothing to do. With children content, sheet A and sheet B, both sheets
        // modal, it is 2, and content and sheet A are reported if still visible.
        int modal = -1;
        for (int c = 0; c < top->childCount(); ++c) {
            QAccessibleInterface* i = top->child(c);
            if (i && i->role() == QAccessible::Dialog && i->state().modal && !i->state().invisible)
                modal = c;
        }
        for (int c = 0; c < modal; ++c) {
            if (QAccessibleInterface* i = top->child(c); i && !i->state().invisible)
                problems << QStringLiteral("in the tree beneath a modal sheet: ") + label(i);
        }
    }

    // Starts from what is drawn, which finds controls that have no interface at all and so do not
    // turn up in the walk above.
    for (QQuickItem* item : visibleItems(window)) {
        if (isType(item, "ToggleSwitch")) {
            QAccessibleInterface* box = checkBoxAround(item);
            if (!box)
                problems << QStringLiteral("a switch with no check box for a screen reader, in ") + item->parentItem()->metaObject()->className();
            else if (bool(box->state().checked) != item->property("checked").toBool())
                problems << QStringLiteral("a switch shown %1 reads %2: %3")
                                .arg(item->property("checked").toBool() ? QStringLiteral("on") : QStringLiteral("off"),
                                     box->state().checked ? QStringLiteral("on") : QStringLiteral("off"), label(box));
        } else if (isType(item, "NavDestination")) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(item);
            if (!i || i->role() != QAccessible::PageTab)
                problems << QStringLiteral("a navigation item that is no page tab: ") + (i ? label(i) : item->objectName());
            else if (bool(i->state().selected) != item->property("selected").toBool())
                problems << QStringLiteral("a navigation item whose selection does not read: ") + label(i);
        } else if (isType(item, "FormDropdown")) {
            // The combo box is found by name: a dropdown called "region" must hold an item called
            // "regionBox". Without one, the dropdown is reported as no combo box.
            const auto boxes = item->findChildren<QQuickItem*>(item->objectName() + QStringLiteral("Box"));
            QAccessibleInterface* box = boxes.isEmpty() ? nullptr : QAccessible::queryAccessibleInterface(boxes.first());
            if (!box || box->role() != QAccessible::ComboBox) {
                problems << QStringLiteral("a dropdown that is no combo box: ") + item->objectName();
                // The checks that follow need the combo box's interface and its item, so they are
                // skipped.
                continue;
            }
            QAccessibleActionInterface* actions = box->actionInterface();
            if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
                problems << QStringLiteral("a dropdown without a press action: ") + label(box);
            const QString shown = boxes.first()->property("displayText").toString();
            // An empty display text leaves nothing to read and passes. Otherwise a direct child of
            // the combo box must have that exact text as its name; the combo box's own name does
            // not count.
            bool heard = shown.isEmpty();
            for (int c = 0; c < box->childCount() && !heard; ++c)
                heard = box->child(c) && nameOf(box->child(c)) == shown;
            if (!heard)
                problems << QStringLiteral("a dropdown whose value does not read: ") + label(box);
        }
    }
    // Controls of the same kind can give identical lines; the first stays, in its place.
    problems.removeDuplicates();
    return problems;
}

namespace {
// Qt's update handler is a plain function with no object passed along, so the recorder's state has
// to be file-wide. Only one AccessibilityEvents may live at a time, since a second would take over
// both variables.
QList<AccessibilityEvents::Event>* g_events = nullptr;
QAccessible::UpdateHandler g_previous = nullptr;

void record(QAccessibleEvent* event)
{
    if (!g_events)
        return;
    // The role and name are copied at the time of the event, as the object may change or go before
    // a test reads the list. An event without an interface is kept with NoRole and an empty name.
    QAccessibleInterface* i = event->accessibleInterface();
    g_events->append({event->type(), i ? i->role() : QAccessible::NoRole, i ? i->text(QAccessible::Name) : QString()});
}
} // namespace

AccessibilityEvents::AccessibilityEvents()
{
    g_events = new QList<Event>;
    // The handler that was installed before is kept for the destructor to put back; until then it
    // gets no events through Qt's update handler.
    g_previous = QAccessible::installUpdateHandler(&record);
}

AccessibilityEvents::~AccessibilityEvents()
{
    // The old handler goes back before the list is deleted, so that record() is not called with a
    // list that is gone.
    QAccessible::installUpdateHandler(g_previous);
    delete g_events;
    g_events = nullptr;
}

// Gives a copy, which later events and clear() leave as it is.
QList<AccessibilityEvents::Event> AccessibilityEvents::events() const { return *g_events; }

QStringList AccessibilityEvents::announced() const
{
    QStringList out;
    for (const Event& e : std::as_const(*g_events)) {
        // Both the event and the role must match, so a notification that was visible before
        // recording began is not listed, nor is one that merely changes its name.
        if (e.type == QAccessible::ObjectShow && (e.role == QAccessible::Notification || e.role == QAccessible::AlertMessage))
            out << e.name;
    }
    return out;
}

void AccessibilityEvents::clear() { g_events->clear(); }

} // namespace quorvex::testing
