#include "widgets/accessibility.h"

#include <QAccessible>
#include <QQuickItem>

#include <algorithm>
#include <initializer_list>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>
#include <QtQuickTemplates2/private/qquickpopupitem_p_p.h>

namespace quorvex::accessibility {

namespace {

// TextInput.echoMode: Normal, NoEcho, Password, PasswordEchoOnEdit.
constexpr int NormalEcho = 0;
constexpr int NoEcho = 1;

// A TextInput or TextField. Its text reaches assistive technology as the field shows it
// while hidden: one mask character per character, whatever the echo mode's timing.
class TextInputAccessible : public QAccessibleQuickItem {
public:
    explicit TextInputAccessible(QQuickItem* item)
        : QAccessibleQuickItem(item)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!hidesText())
            return QAccessibleQuickItem::text(kind);
        switch (kind) {
        case QAccessible::Value:
            return masked();
        case QAccessible::Name: {
            const QString name = QAccessibleQuickItem::text(kind);
            return name.isEmpty() ? item()->property("accessibleName").toString() : name;
        }
        default:
            return QAccessibleQuickItem::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleQuickItem::state();
        s.passwordEdit = hidesText();
        return s;
    }

    // The text interface reads the masked text too (the base class reads the item's text).
    QString text(int startOffset, int endOffset) const override
    {
        if (!hidesText())
            return QAccessibleQuickItem::text(startOffset, endOffset);
        return masked().mid(startOffset, endOffset - startOffset);
    }
    // The mask is one run of one character: a character is itself, any longer unit is all
    // of it.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!hidesText())
            return QAccessibleQuickItem::textBeforeOffset(offset, boundary, start, end);
        return maskedUnit(boundary == QAccessible::CharBoundary ? offset - 1 : -1, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!hidesText())
            return QAccessibleQuickItem::textAfterOffset(offset, boundary, start, end);
        return maskedUnit(boundary == QAccessible::CharBoundary ? offset + 1 : -1, boundary, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!hidesText())
            return QAccessibleQuickItem::textAtOffset(offset, boundary, start, end);
        return maskedUnit(offset, boundary, start, end);
    }
    int characterCount() const override
    {
        if (!hidesText())
            return QAccessibleQuickItem::characterCount();
        return masked().size();
    }

private:
    // The unit of the mask at `offset` (none for an offset outside it).
    QString maskedUnit(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
    {
        const QString mask = masked();
        *start = *end = 0;
        if (offset < 0 || offset >= mask.size())
            return {};
        if (boundary == QAccessible::CharBoundary) {
            *start = offset;
            *end = offset + 1;
            return mask.mid(offset, 1);
        }
        *end = int(mask.size());
        return mask;
    }

    bool hidesText() const { return item()->property("echoMode").toInt() != NormalEcho; }

    QString masked() const
    {
        if (item()->property("echoMode").toInt() == NoEcho)
            return {};
        const QString mask = item()->property("passwordCharacter").toString();
        const QChar dot = mask.isEmpty() ? QChar(0x2022) : mask.front();
        return QString(item()->property("text").toString().size(), dot);
    }
};

// The popup a popup's item stands for; null for any other item.
QQuickPopup* popupOf(QQuickItem* item)
{
    if (!item || !item->inherits("QQuickPopupItem"))
        return nullptr;
    return static_cast<QQuickPopupItemPrivate*>(QQuickItemPrivate::get(item))->popup;
}

// The name of the first element of one of `roles` shown within `item`, depth first.
QString firstWithin(QQuickItem* item, std::initializer_list<QAccessible::Role> roles)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        const QQuickAccessibleAttached* attached = QQuickAccessibleAttached::attachedProperties(child);
        if (attached && std::find(roles.begin(), roles.end(), attached->role()) != roles.end() && !attached->name().isEmpty())
            return attached->name();
        if (QString found = firstWithin(child, roles); !found.isEmpty())
            return found;
    }
    return {};
}

// The first text shown within `item`, depth first.
QString firstTextWithin(QQuickItem* item)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        if (child->inherits("QQuickText")) {
            if (QString text = child->property("text").toString().trimmed(); !text.isEmpty())
                return text;
        }
        if (QString found = firstTextWithin(child); !found.isEmpty())
            return found;
    }
    return {};
}

// What a popup is called: its heading (a sheet's SheetHeader), else its notice (a
// floating notice's message), else the first text it shows (a dialog's title line).
QString headingWithin(QQuickItem* item)
{
    if (QString heading = firstWithin(item, {QAccessible::Heading}); !heading.isEmpty())
        return heading;
    if (QString notice = firstWithin(item, {QAccessible::Notification, QAccessible::AlertMessage}); !notice.isEmpty())
        return notice;
    return firstTextWithin(item);
}

// A popup (a sheet, a dialog): Qt makes it a dialog without a name and never modal. It is
// named after its heading unless it has a name of its own, and modal as the popup is.
class PopupAccessible : public QAccessibleQuickItem {
public:
    explicit PopupAccessible(QQuickItem* item)
        : QAccessibleQuickItem(item)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleQuickItem::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = headingWithin(item());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleQuickItem::state();
        if (QQuickPopup* popup = popupOf(item()))
            s.modal = popup->isModal();
        return s;
    }
};

// An item that covers the window as a modal sheet does (the call overlay): it declares
// `accessibleModal`, true while it covers.
bool coversAsModal(const QQuickItem* item)
{
    return item && item->isVisible() && item->property("accessibleModal").toBool();
}

class ModalLayerAccessible : public QAccessibleQuickItem {
public:
    explicit ModalLayerAccessible(QQuickItem* item)
        : QAccessibleQuickItem(item)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleQuickItem::state();
        s.modal = coversAsModal(item());
        return s;
    }
};

// Whether the window's child `i` is a modal layer that is open.
bool openModalLayer(const QAccessibleInterface* i)
{
    auto* item = qobject_cast<QQuickItem*>(i->object());
    if (const QQuickPopup* popup = popupOf(item))
        return popup->isVisible() && popup->isModal();
    return coversAsModal(item);
}

// The window: while a modal layer is open (a popup, the call overlay), only it and the
// popups that opened over it are its children, as only they take the keyboard and the
// pointer; what lies beneath is out of the tree until it closes. The layers are the
// window's own children because nothing around them is in the tree itself.
class WindowAccessible : public QAccessibleQuickWindow {
public:
    explicit WindowAccessible(QQuickWindow* window)
        : QAccessibleQuickWindow(window)
    {
    }

    int childCount() const override { return int(reported().size()); }
    QAccessibleInterface* child(int index) const override { return reported().value(index); }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        return int(reported().indexOf(const_cast<QAccessibleInterface*>(iface)));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QList<QAccessibleInterface*> children = reported();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if ((*it)->rect().contains(x, y))
                return *it;
        }
        return nullptr;
    }

private:
    QList<QAccessibleInterface*> reported() const
    {
        QList<QAccessibleInterface*> all;
        const int count = QAccessibleQuickWindow::childCount();
        for (int i = 0; i < count; ++i) {
            if (QAccessibleInterface* c = QAccessibleQuickWindow::child(i))
                all.append(c);
        }
        // Popups stand in the window's overlay in the order they opened, after the page.
        qsizetype top = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (openModalLayer(all[i]))
                top = i;
        }
        if (top < 0)
            return all;
        QList<QAccessibleInterface*> over{all[top]};
        for (qsizetype i = top + 1; i < all.size(); ++i) {
            if (popupOf(qobject_cast<QQuickItem*>(all[i]->object())))
                over.append(all[i]);
        }
        return over;
    }
};

} // namespace

QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    Q_UNUSED(className)
    if (!object)
        return nullptr;
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        return new WindowAccessible(window);
    if (!object->isQuickItemType())
        return nullptr;
    auto* item = static_cast<QQuickItem*>(object);
    // As Qt Quick's own factory: an item is in the tree once it is accessible.
    if (!QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    if (object->inherits("QQuickTextInput"))
        return new TextInputAccessible(item);
    if (object->inherits("QQuickPopupItem"))
        return new PopupAccessible(item);
    if (object->metaObject()->indexOfProperty("accessibleModal") >= 0)
        return new ModalLayerAccessible(item);
    return nullptr;
}

void install()
{
    // Factories installed later are asked first; Qt Quick installs its own as it loads,
    // which is before the App library does.
    QAccessible::installFactory(&interfaceFor);
}

namespace {
void installAtLoad() { install(); }
Q_CONSTRUCTOR_FUNCTION(installAtLoad)
} // namespace

} // namespace quorvex::accessibility
