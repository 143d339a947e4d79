/*
 * Settles one dark-or-light answer from two sources: the portal's setting, requested at
 * construction and followed from then on, wins, and the application palette decides while the
 * portal states no preference. A reported value is decoded, stored, and announced only if the
 * answer flips.
 */
#include "platform/system_color_scheme.h"

#include "platform/portal_settings.h"

#include <QGuiApplication>
#include <QPalette>

namespace quorvex {

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent)
{
    auto* setting = new PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this);
    connect(setting, &PortalSetting::valueChanged, this, &SystemColorScheme::applyPortalValue);
    setting->start();
}

std::optional<bool> SystemColorScheme::decode(const QVariant& portalValue)
{
    bool ok = false;
    const uint v = portalValue.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (v == 1)
        return true;
    if (v == 2)
        return false;
    return std::nullopt;
}

bool SystemColorScheme::paletteIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool SystemColorScheme::isDark() const { return m_portal.value_or(paletteIsDark()); }

void SystemColorScheme::applyPortalValue(const QVariant& portalValue)
{
    // Read before the store, because isDark() depends on m_portal: going from no preference to 1
    // on a dark palette stays silent.
    const bool before = isDark();
    m_portal = decode(portalValue);
    if (isDark() != before)
        Q_EMIT changed();
}

} // namespace quorvex
