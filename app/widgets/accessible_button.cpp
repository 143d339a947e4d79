#include "widgets/accessible_button.h"

#include <QtQuick/private/qquickaccessibleattached_p.h>

namespace quorvex {

AccessibleButton::AccessibleButton(QQuickItem* parent)
    : QQuickAbstractButton(parent)
{
}

void AccessibleButton::setAccessibleCheckable(bool on)
{
    if (m_checkable == on)
        return;
    m_checkable = on;
    report();
    Q_EMIT accessibleStateChanged();
}

void AccessibleButton::setAccessibleChecked(bool on)
{
    if (m_checked == on)
        return;
    m_checked = on;
    report();
    Q_EMIT accessibleStateChanged();
}

void AccessibleButton::report()
{
    // Writes only while accessibility is on, and only where the attached object is.
    if (isCheckable())
        return;
    setAccessibleProperty("checkable", m_checkable);
    setAccessibleProperty("checked", m_checked);
}

void AccessibleButton::componentComplete()
{
    QQuickAbstractButton::componentComplete();
    report();
}

void AccessibleButton::buttonChange(ButtonChange change)
{
    QQuickAbstractButton::buttonChange(change);
    if (change == ButtonCheckableChange || change == ButtonCheckedChange)
        report();
}

#if QT_CONFIG(accessibility)

QAccessible::Role AccessibleButton::accessibleRole() const
{
    // The base class sets the attached role from this function as accessibility turns on,
    // so what the QML declared stays there.
    const QQuickAccessibleAttached* attached = QQuickAccessibleAttached::attachedProperties(this);
    if (attached && attached->role() != QAccessible::NoRole)
        return attached->role();
    return QQuickAbstractButton::accessibleRole();
}

void AccessibleButton::accessibilityActiveChanged(bool active)
{
    QQuickAbstractButton::accessibilityActiveChanged(active);
    if (active)
        report();
}

#endif

} // namespace quorvex
