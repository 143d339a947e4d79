/*
 * Feeds the desktop portal's settings into the base class. The constructor subscribes to changes
 * and starts two asynchronous reads; both paths meet in applySetting, which unwraps the value,
 * decodes it by namespace and key and calls the base setters. Until a reply arrives through the
 * event loop, the base class's fallbacks answer.
 */
#include "platform/desktop_appearance_portal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorvex {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kEnableAnimations = QStringLiteral("enable-animations");
constexpr int kReadTimeoutMs = 2000;
} // namespace

DesktopAppearance* DesktopAppearance::create(QObject* parent) { return new PortalDesktopAppearance(QDBusConnection::sessionBus(), parent); }

PortalDesktopAppearance::PortalDesktopAppearance(QDBusConnection bus, QObject* parent)
    : DesktopAppearance(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Qt 6.4's D-Bus finds a slot's argument types by name: without this the slot never
    // connects, silently.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the reads, so a change made while they are under way is still reported.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString,QString,QDBusVariant)));
    read(kAppearance, kColorScheme);
    read(kGnomeInterface, kEnableAnimations);
}

std::optional<bool> PortalDesktopAppearance::decodeColorScheme(const QVariant& value)
{
    bool ok = false;
    const uint v = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (v == 1)
        return true;
    if (v == 2)
        return false;
    return std::nullopt;
}

std::optional<bool> PortalDesktopAppearance::decodeReduceMotion(const QVariant& enableAnimations)
{
    // The type is checked strictly because toBool() would also turn numbers and strings into a
    // flag.
    if (enableAnimations.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    // The sense is reversed: animations off (false) means reduce motion (true).
    return !enableAnimations.toBool();
}

QVariant PortalDesktopAppearance::unwrap(const QVariant& value)
{
    QVariant v = value;
    // Peels one layer a turn, at most four, so the loop is bounded whatever the nesting. A bool
    // inside two variants takes two turns; a plain value passes through untouched.
    for (int i = 0; i < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    return v;
}

void PortalDesktopAppearance::applySetting(const QString& nameSpace, const QString& key, const QVariant& value)
{
    const QVariant plain = unwrap(value);
    if (nameSpace == kAppearance && key == kColorScheme) {
        // Set even when decoding gives nothing: 0 clears an earlier preference and brings the
        // palette's guess back.
        setColorSchemePreference(decodeColorScheme(plain));
    } else if (nameSpace == kGnomeInterface && key == kEnableAnimations) {
        // Only a flag says something; anything else leaves what we had.
        if (const auto reduce = decodeReduceMotion(plain))
            setReduceMotionPreference(reduce);
    }
}

void PortalDesktopAppearance::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    applySetting(nameSpace, key, value.variant());
}

void PortalDesktopAppearance::read(const QString& nameSpace, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // Owned by this object and connected with it as context, so the callback cannot run once it is
    // destroyed. A portal that stays silent ends in an error reply after the timeout.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, nameSpace, key](QDBusPendingCallWatcher* w) {
        // Deleted later, as the watcher is still emitting its signal here.
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError())
            return; // no portal, or it does not know the key: the fallback stands
        applySetting(nameSpace, key, reply.argumentAt(0));
    });
}

} // namespace quorvex
