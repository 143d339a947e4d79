/*
 * Follows one key of the desktop portal's settings over the session bus. start subscribes to
 * changes and sends one asynchronous read; the reply and the later signals both end in
 * valueChanged, with the D-Bus variants stripped by unwrap.
 */
#include "platform/portal_settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorvex {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
} // namespace

PortalSetting::PortalSetting(QString nameSpace, QString key, QObject* parent)
    : QObject(parent)
    , m_namespace(std::move(nameSpace))
    , m_key(std::move(key))
{
}

QVariant PortalSetting::unwrap(const QVariant& value)
{
    QVariant v = value;
    // Peels at most four layers: a variant in a variant around 1 takes two rounds and gives 1,
    // while a plain value comes back unchanged.
    for (int i = 0; i < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    return v;
}

void PortalSetting::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read goes out, so a change made while the read is pending is not
    // missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << m_namespace << m_key;
    // As parent and connection context, this object takes a pending read with it when destroyed.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError())
            return; // no portal, or it does not know the key: the fallback stays
        Q_EMIT valueChanged(unwrap(reply.argumentAt(0)));
    });
}

void PortalSetting::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    // The subscription covers the whole interface, so changes of other settings arrive here too
    // and are dropped.
    if (nameSpace == m_namespace && key == m_key)
        Q_EMIT valueChanged(unwrap(value.variant()));
}

} // namespace quorvex
