#pragma once

// Reads one setting of the desktop portal (org.freedesktop.portal.Settings) without
// blocking, and follows its changes. Without a session bus or portal it stays silent.

#include <QObject>
#include <QDBusVariant>
#include <QVariant>

namespace quorvex {

class PortalSetting : public QObject {
    Q_OBJECT
public:
    PortalSetting(QString nameSpace, QString key, QObject* parent = nullptr);

    // Starts the read and the change subscription; `valueChanged` reports the value.
    void start();
    // The portal nests the value in one or more variants.
    static QVariant unwrap(const QVariant& value);

Q_SIGNALS:
    void valueChanged(const QVariant& value);

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    QString m_namespace;
    QString m_key;
};

} // namespace quorvex
