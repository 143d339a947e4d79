#pragma once

// The softphone's own records: a SIP account with its stored and provisioning forms,
// and the softphone settings. Immutable values: the controller replaces them whole.

#include "models/json.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// The SIP domain of a stored account that names none: the service's own host.
QString defaultSipDomain();

class SipAccountProfile {
    Q_GADGET
    QML_VALUE_TYPE(sipAccountProfile)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString wssUrl MEMBER wssUrl CONSTANT)
    Q_PROPERTY(QString domain MEMBER domain CONSTANT)
    Q_PROPERTY(QString extensionNumber MEMBER extensionNumber CONSTANT)
    Q_PROPERTY(QString password MEMBER password CONSTANT)
    Q_PROPERTY(QString displayName MEMBER displayName CONSTANT)
    Q_PROPERTY(bool isPrimaryWorkspace MEMBER isPrimaryWorkspace CONSTANT)

public:
    QString id;
    QString label;
    QString wssUrl;
    QString domain;
    QString extensionNumber;
    QString password;
    QString displayName;
    bool isPrimaryWorkspace = false;

    static SipAccountProfile fromJson(const Json& json);
    // The stored form: eight keys, in this order.
    Json toJson() const;
    // "quorvex://provision?label=...": carries the SIP password.
    QString toProvisionUri() const;
    // A provisioning URI, a "sip:"/"sips:" address or a JSON bundle; nothing when unusable.
    static std::optional<SipAccountProfile> tryParseProvisionPayload(const QString& payload);

    bool operator==(const SipAccountProfile&) const = default;
};

class SoftphoneSettings {
    Q_GADGET
    QML_VALUE_TYPE(softphoneSettings)
    Q_PROPERTY(QString preferredCodec MEMBER preferredCodec CONSTANT)
    Q_PROPERTY(bool echoCancellation MEMBER echoCancellation CONSTANT)
    Q_PROPERTY(bool noiseSuppression MEMBER noiseSuppression CONSTANT)
    Q_PROPERTY(bool autoGainControl MEMBER autoGainControl CONSTANT)
    Q_PROPERTY(bool turnRelayOnly MEMBER turnRelayOnly CONSTANT)
    Q_PROPERTY(QString dtmfMode MEMBER dtmfMode CONSTANT)
    Q_PROPERTY(int registerExpiresSec MEMBER registerExpiresSec CONSTANT)
    Q_PROPERTY(bool autoAnswerEnabled MEMBER autoAnswerEnabled CONSTANT)
    Q_PROPERTY(int autoAnswerDelaySec MEMBER autoAnswerDelaySec CONSTANT)
    Q_PROPERTY(bool agoraFallbackEnabled MEMBER agoraFallbackEnabled CONSTANT)

public:
    QString preferredCodec = QStringLiteral("auto");
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
    bool turnRelayOnly = false;
    QString dtmfMode = QStringLiteral("rfc2833");
    int registerExpiresSec = 240;
    bool autoAnswerEnabled = false;
    int autoAnswerDelaySec = 2;
    bool agoraFallbackEnabled = true;

    // The parameters of `copyWith`: each one given replaces its field, unchecked.
    struct Changes {
        std::optional<QString> preferredCodec = std::nullopt;
        std::optional<bool> echoCancellation = std::nullopt;
        std::optional<bool> noiseSuppression = std::nullopt;
        std::optional<bool> autoGainControl = std::nullopt;
        std::optional<bool> turnRelayOnly = std::nullopt;
        std::optional<QString> dtmfMode = std::nullopt;
        std::optional<int> registerExpiresSec = std::nullopt;
        std::optional<bool> autoAnswerEnabled = std::nullopt;
        std::optional<int> autoAnswerDelaySec = std::nullopt;
        std::optional<bool> agoraFallbackEnabled = std::nullopt;
    };

    static const SoftphoneSettings& defaults();
    static SoftphoneSettings fromJson(const Json& json);
    // Ten keys, in this order.
    Json toJson() const;
    SoftphoneSettings copyWith(const Changes& changes) const;

    bool operator==(const SoftphoneSettings&) const = default;
};

} // namespace quorvex
