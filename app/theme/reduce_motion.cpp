#include "theme/reduce_motion.h"

#include "platform/portal_settings.h"

namespace quorvex {

ReduceMotion::ReduceMotion(QObject* parent)
    : QObject(parent)
{
    auto* setting = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::valueChanged, this, &ReduceMotion::applyPortalValue);
    setting->start();
}

ReduceMotion* ReduceMotion::create(QQmlEngine*, QJSEngine*) { return new ReduceMotion; }

void ReduceMotion::setReduced(bool reduced)
{
    const bool before = this->reduced();
    m_pinned = reduced;
    if (before != reduced)
        Q_EMIT reducedChanged();
}

std::optional<bool> ReduceMotion::decode(const QVariant& portalValue)
{
    if (portalValue.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !portalValue.toBool();
}

void ReduceMotion::applyPortalValue(const QVariant& portalValue)
{
    const auto value = decode(portalValue);
    if (!value)
        return;
    const bool before = reduced();
    m_desktop = *value;
    if (reduced() != before)
        Q_EMIT reducedChanged();
}

} // namespace quorvex
