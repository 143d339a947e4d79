#pragma once

// The records of advanced operations: live conference moderation, AI voice agents, the
// health of the service's back ends and the alert webhook settings. Read leniently.

#include "models/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class LiveConferenceMember {
    Q_GADGET
    QML_VALUE_TYPE(liveConferenceMember)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool muted MEMBER muted CONSTANT)
public:
    QString id = QStringLiteral("1");
    QString number = QStringLiteral("1001");
    QString name = QStringLiteral("Participant");
    bool muted = false;

    static LiveConferenceMember fromJson(const Json& json);
    bool operator==(const LiveConferenceMember&) const = default;
};

// A running conference room: its lock and its members.
class LiveConferenceState {
    Q_GADGET
    QML_VALUE_TYPE(liveConferenceState)
    Q_PROPERTY(bool locked MEMBER locked CONSTANT)
    Q_PROPERTY(QVariantList memberList READ memberList CONSTANT)
public:
    bool locked = false;
    QList<LiveConferenceMember> members;

    // Fails when "members" is present, not null and not an array.
    static std::optional<LiveConferenceState> fromJson(const Json& json);

    QVariantList memberList() const;
    bool operator==(const LiveConferenceState&) const = default;
};

class AiVoiceAgentItem {
    Q_GADGET
    QML_VALUE_TYPE(aiVoiceAgentItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString extensionNumber MEMBER extensionNumber CONSTANT)
    Q_PROPERTY(QString voice MEMBER voice CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QString greeting MEMBER greeting CONSTANT)
    Q_PROPERTY(bool active MEMBER active CONSTANT)
public:
    QString id;
    QString name = QStringLiteral("AI Voice Assistant");
    QString extensionNumber = QStringLiteral("8000");
    QString voice = QStringLiteral("Neural HD");
    QString language = QStringLiteral("en-US");
    QString greeting;
    // False when "active" is the boolean false or "status" is exactly "paused".
    bool active = true;

    static AiVoiceAgentItem fromJson(const Json& json);
    bool operator==(const AiVoiceAgentItem&) const = default;
};

class NocDiagnosticsSnapshot {
    Q_GADGET
    QML_VALUE_TYPE(nocDiagnosticsSnapshot)
    Q_PROPERTY(bool postgresOnline MEMBER postgresOnline CONSTANT)
    Q_PROPERTY(double postgresLatencyMs MEMBER postgresLatencyMs CONSTANT)
    Q_PROPERTY(bool redisOnline MEMBER redisOnline CONSTANT)
    Q_PROPERTY(double redisLatencyMs MEMBER redisLatencyMs CONSTANT)
    Q_PROPERTY(QString freeswitchUptime MEMBER freeswitchUptime CONSTANT)
    Q_PROPERTY(qint64 sessionsTotal MEMBER sessionsTotal CONSTANT)
    Q_PROPERTY(QStringList aiProviders MEMBER aiProviders CONSTANT)
public:
    bool postgresOnline = true;
    double postgresLatencyMs = 1.2;
    bool redisOnline = true;
    double redisLatencyMs = 0.8;
    QString freeswitchUptime = QStringLiteral("Active (ESL Supervised)");
    qint64 sessionsTotal = 0;
    QStringList aiProviders;

    // Fails when "postgres", "redis" or "freeswitch" is present, not null and not an object,
    // or the provider list is present, not null and not an array.
    static std::optional<NocDiagnosticsSnapshot> fromJson(const Json& json);
    bool operator==(const NocDiagnosticsSnapshot&) const = default;
};

// The NOC alert webhook settings. The signing secret itself is never returned.
class NocAlertsConfig {
    Q_GADGET
    QML_VALUE_TYPE(nocAlertsConfig)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(bool hasSecret MEMBER hasSecret CONSTANT)
    Q_PROPERTY(QString webhookUrl MEMBER webhookUrl CONSTANT)
public:
    bool enabled = false;
    bool hasSecret = false;
    QString webhookUrl;

    static NocAlertsConfig fromJson(const Json& json);
    bool operator==(const NocAlertsConfig&) const = default;
};

} // namespace quorvex
