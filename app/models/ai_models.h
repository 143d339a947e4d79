#pragma once

// The records of AI supervision: leads, hand-offs, tool runs awaiting approval, the
// readiness of the live-voice stack and the hand-off context packet.
//
// Unlike the other records these are read strictly: a text is the value's text form
// untrimmed (an empty text stays empty), the fallback applies only to a missing or null
// value, numbers come only from JSON numbers, and a value of the wrong kind fails the whole
// read (fromJson gives nothing).

#include "models/json.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class AiLeadItem {
    Q_GADGET
    QML_VALUE_TYPE(aiLeadItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString phone MEMBER phone CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString details MEMBER details CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
public:
    QString id;
    QString kind = QStringLiteral("inquiry");
    QString name = QStringLiteral("Caller");
    QString phone;
    QString email;
    QString details;
    QString status = QStringLiteral("new");

    static std::optional<AiLeadItem> fromJson(const Json& json);
    bool operator==(const AiLeadItem&) const = default;
};

class AiHandoffItem {
    Q_GADGET
    QML_VALUE_TYPE(aiHandoffItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT)
    Q_PROPERTY(QString mode MEMBER mode CONSTANT)
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    Q_PROPERTY(QString currentTarget MEMBER currentTarget CONSTANT)
    Q_PROPERTY(QString agentName MEMBER agentName CONSTANT)
    Q_PROPERTY(bool hasTimeToHuman READ hasTimeToHuman CONSTANT)
    Q_PROPERTY(qint64 timeToHumanMsValue READ timeToHumanMsValue CONSTANT)
    Q_PROPERTY(bool canAccept READ canAccept CONSTANT)
public:
    QString id;
    QString state = QStringLiteral("unknown");
    QString mode = QStringLiteral("warm");
    QString reason = QStringLiteral("ai_routed");
    QString currentTarget;
    QString agentName = QStringLiteral("AI Receptionist");
    std::optional<qint64> timeToHumanMs;

    // Fails when "time_to_human_ms" is present, not null and not a JSON number.
    static std::optional<AiHandoffItem> fromJson(const Json& json);

    // The hand-off waits for a human to take it.
    bool canAccept() const;
    bool hasTimeToHuman() const { return timeToHumanMs.has_value(); }
    qint64 timeToHumanMsValue() const { return timeToHumanMs.value_or(0); }
    bool operator==(const AiHandoffItem&) const = default;
};

class AiToolApprovalItem {
    Q_GADGET
    QML_VALUE_TYPE(aiToolApprovalItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString toolName MEMBER toolName CONSTANT)
    Q_PROPERTY(QString effect MEMBER effect CONSTANT)
    Q_PROPERTY(QString risk MEMBER risk CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString agentName MEMBER agentName CONSTANT)
    Q_PROPERTY(QString requestRedacted MEMBER requestRedacted CONSTANT)
    Q_PROPERTY(bool isPendingApproval READ isPendingApproval CONSTANT)
public:
    QString id;
    QString toolName = QStringLiteral("tool");
    QString effect = QStringLiteral("write");
    QString risk = QStringLiteral("medium");
    QString status;
    QString agentName = QStringLiteral("AI Agent");
    // One line: the first two entries of the redacted request object.
    QString requestRedacted;

    static std::optional<AiToolApprovalItem> fromJson(const Json& json);

    bool isPendingApproval() const { return status == QLatin1String("pending_approval"); }
    bool operator==(const AiToolApprovalItem&) const = default;
};

class AiControlReadiness {
    Q_GADGET
    QML_VALUE_TYPE(aiControlReadiness)
    Q_PROPERTY(bool ready MEMBER ready CONSTANT)
    Q_PROPERTY(bool killSwitchEngaged MEMBER killSwitchEngaged CONSTANT)
    Q_PROPERTY(qint64 pendingApprovals MEMBER pendingApprovals CONSTANT)
    Q_PROPERTY(QStringList sttProviders MEMBER sttProviders CONSTANT)
    Q_PROPERTY(QStringList ttsProviders MEMBER ttsProviders CONSTANT)
    Q_PROPERTY(bool voiceCloningReady MEMBER voiceCloningReady CONSTANT)
    Q_PROPERTY(bool streamingFlagEnabled MEMBER streamingFlagEnabled CONSTANT)
    Q_PROPERTY(bool hasStreamingModule READ hasStreamingModule CONSTANT)
    Q_PROPERTY(QString streamingModuleText READ streamingModuleText CONSTANT)
    Q_PROPERTY(bool embeddingsReady MEMBER embeddingsReady CONSTANT)
public:
    bool ready = false;
    bool killSwitchEngaged = false;
    qint64 pendingApprovals = 0;
    QStringList sttProviders;
    QStringList ttsProviders;
    bool voiceCloningReady = false;
    bool streamingFlagEnabled = false;
    std::optional<QString> streamingModule;
    bool embeddingsReady = false;

    // Fails when "kill_switch", "tool_backlog" or "speech" is present, not null and not an
    // object, or "pending_approvals" is present, not null and not a number.
    static std::optional<AiControlReadiness> fromJson(const Json& json);

    bool hasStreamingModule() const { return streamingModule.has_value(); }
    QString streamingModuleText() const { return streamingModule.value_or(QString()); }
    bool operator==(const AiControlReadiness&) const = default;
};

class AiHandoffPacket {
    Q_GADGET
    QML_VALUE_TYPE(aiHandoffPacket)
    Q_PROPERTY(QString summary MEMBER summary CONSTANT)
    Q_PROPERTY(QString intent MEMBER intent CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QString proposedAction MEMBER proposedAction CONSTANT)
    Q_PROPERTY(QVariantList factList READ factList CONSTANT)
public:
    QString summary = QStringLiteral("No caller summary available.");
    QString intent = QStringLiteral("general_inquiry");
    QString language;
    QString proposedAction;
    // Facts collected during the call, in the service's order.
    QList<QPair<QString, QString>> facts;

    // Reads the answer's "packet" object when there is one, else the answer itself.
    static std::optional<AiHandoffPacket> fromJson(const Json& json);

    // The facts for QML: a list of {"key", "value"} maps, in order.
    QVariantList factList() const;
    bool operator==(const AiHandoffPacket&) const = default;
};

} // namespace quorvex
