#pragma once

// Whether the desktop asks apps to reduce or switch off animations: GNOME's
// "enable-animations" through the desktop portal; off when nothing says so.

#include <QObject>
#include <QtQmlIntegration>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvex {

class ReduceMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Writing it pins the value for this engine (screenshots and tests); the desktop's
    // setting no longer changes it then.
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)

public:
    explicit ReduceMotion(QObject* parent = nullptr);
    static ReduceMotion* create(QQmlEngine*, QJSEngine*);

    bool reduced() const { return m_pinned.value_or(m_desktop); }
    void setReduced(bool reduced);

    // "enable-animations" false means reduced.
    static std::optional<bool> decode(const QVariant& portalValue);
    void applyPortalValue(const QVariant& portalValue);

Q_SIGNALS:
    void reducedChanged();

private:
    bool m_desktop = false;
    std::optional<bool> m_pinned;
};

} // namespace quorvex
