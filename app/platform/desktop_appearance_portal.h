#pragma once

// The desktop appearance on Linux: the desktop portal's settings
// (org.freedesktop.portal.Settings), the colour scheme of "org.freedesktop.appearance" and
// GNOME's "enable-animations", read without blocking and followed as they change. Without
// a bus or a portal it reports nothing and the fallbacks stand.

#include "platform/desktop_appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QVariant>

namespace quorvex {

class PortalDesktopAppearance : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalDesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // "color-scheme": 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
    static std::optional<bool> decodeColorScheme(const QVariant& value);
    // "enable-animations" false asks for reduced motion; a value that is no flag says nothing.
    static std::optional<bool> decodeReduceMotion(const QVariant& enableAnimations);
    // The portal nests a value in one or more variants.
    static QVariant unwrap(const QVariant& value);

    // One setting as the portal reported it; settings of no interest are ignored.
    void applySetting(const QString& nameSpace, const QString& key, const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& nameSpace, const QString& key);

    QDBusConnection m_bus;
};

} // namespace quorvex
