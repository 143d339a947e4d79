#pragma once

// The kit's button for what stands for more than a push button: a page tab, a switch, a
// radio button, a toggle. Qt 6.4's buttons report Button (CheckBox while checkable) to
// assistive technology whatever their Accessible.role says, and write their own checked
// and checkable over Accessible.checked and .checkable whenever accessibility turns on (at
// creation while a screen reader runs, or later when one starts) and whenever their own
// change. This one reports the role its QML declares (Accessible.role), and a button that
// is not checkable itself (a row that shows a value it does not own) reports the state
// given in `accessibleCheckable` and `accessibleChecked`, which it writes again after each
// of those. A checkable button reports its own. Otherwise it is QtQuick.Templates'
// AbstractButton.

#include <QtQmlIntegration>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>

namespace quorvex {

class AccessibleButton : public QQuickAbstractButton {
    Q_OBJECT
    QML_ELEMENT
    // The state assistive technology reads while the button is not checkable itself.
    Q_PROPERTY(bool accessibleCheckable READ accessibleCheckable WRITE setAccessibleCheckable NOTIFY accessibleStateChanged)
    Q_PROPERTY(bool accessibleChecked READ accessibleChecked WRITE setAccessibleChecked NOTIFY accessibleStateChanged)

public:
    explicit AccessibleButton(QQuickItem* parent = nullptr);

    bool accessibleCheckable() const { return m_checkable; }
    void setAccessibleCheckable(bool on);
    bool accessibleChecked() const { return m_checked; }
    void setAccessibleChecked(bool on);

Q_SIGNALS:
    void accessibleStateChanged();

protected:
    void componentComplete() override;
    void buttonChange(ButtonChange change) override;
#if QT_CONFIG(accessibility)
    QAccessible::Role accessibleRole() const override;
    void accessibilityActiveChanged(bool active) override;
#endif

private:
    // Writes the given state over the button's own, unless it is checkable itself.
    void report();

    bool m_checkable = false;
    bool m_checked = false;
};

} // namespace quorvex
