#pragma once

// Whether the desktop asks apps to reduce or switch off animations (the desktop
// appearance's setting); off when nothing says so.

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace quorvex {

class DesktopAppearance;

class ReduceMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Writing it pins the value for this engine (screenshots and tests); the desktop's
    // setting no longer changes it then.
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)

public:
    // Follows `appearance` (this platform's when none is given; owned either way).
    explicit ReduceMotion(QObject* parent = nullptr, DesktopAppearance* appearance = nullptr);
    static ReduceMotion* create(QQmlEngine*, QJSEngine*);

    bool reduced() const;
    void setReduced(bool reduced);

Q_SIGNALS:
    void reducedChanged();

private:
    QPointer<DesktopAppearance> m_appearance;
    std::optional<bool> m_pinned;
};

} // namespace quorvex
