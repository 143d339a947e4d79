/*
 * Holds what signing in produces as plain comparable values that QML can read: the user, the data
 * for setting up one-time codes, and the sessions on devices. Each type pairs public members with
 * a static fromJson, and only AuthUser can be written back out. The properties are CONSTANT and
 * carry no change signal, so a field edited in place would not reach a QML binding.
 */
#pragma once

// The records of the signed-in account. Immutable values: the controller replaces them whole.

#include "models/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// The SIP password and both tokens are members without a Q_PROPERTY, so C++ code can use them
// while QML cannot read them.
class AuthUser {
    Q_GADGET
    QML_VALUE_TYPE(authUser)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString role MEMBER role CONSTANT)
    Q_PROPERTY(QString tenantName MEMBER tenantName CONSTANT)
    Q_PROPERTY(QString tenantIdText READ tenantIdText CONSTANT)
    Q_PROPERTY(QString extensionNumber MEMBER extensionNumber CONSTANT)
    Q_PROPERTY(QString logoUrl MEMBER logoUrl CONSTANT)
    Q_PROPERTY(QString themeColor MEMBER themeColor CONSTANT)
    Q_PROPERTY(bool isLiveServer MEMBER isLiveServer CONSTANT)
    Q_PROPERTY(bool isAdmin READ isAdmin CONSTANT)
    Q_PROPERTY(bool isSuperAdmin READ isSuperAdmin CONSTANT)
    Q_PROPERTY(bool isTenantAdmin READ isTenantAdmin CONSTANT)
    Q_PROPERTY(bool isResellerAdmin READ isResellerAdmin CONSTANT)

public:
    QString id = QStringLiteral("usr_1");
    QString name = QStringLiteral("Quorvex User");
    QString email;
    QString role = QStringLiteral("agent");
    QString tenantName = QStringLiteral("Quorvex Enterprise");
    std::optional<QString> tenantId;
    QString extensionNumber;
    QString sipPassword;
    QString token;
    QString refreshToken;
    bool isLiveServer = false;
    QString logoUrl;
    QString themeColor;

    // `json` is the "user" object of a sign-in answer, the whole answer, or the stored copy.
    static AuthUser fromJson(const Json& json, bool isLiveServer, const QString& token,
                             std::optional<QString> refreshToken = std::nullopt);
    // The stored form: exactly 13 keys, in this order.
    Json toJson() const;
    // Reads the stored form back (live flag and token from the stored keys).
    static AuthUser fromStored(const Json& stored);

    // Passing nullopt keeps the current refresh token, for an answer that renews only the access
    // token; an empty string, being a value, clears it.
    AuthUser copyWithTokens(const QString& token, std::optional<QString> refreshToken = std::nullopt) const;

    // The role checks are exact and case-sensitive: "Super_Admin" matches none of them.
    bool isSuperAdmin() const { return role == QLatin1String("super_admin"); }
    bool isTenantAdmin() const { return role == QLatin1String("tenant_admin"); }
    bool isResellerAdmin() const { return role == QLatin1String("reseller_admin"); }
    bool isAdmin() const { return isSuperAdmin() || isTenantAdmin() || isResellerAdmin(); }
    // QML gets an empty string both for no tenant and for an empty tenant id; C++ code that must
    // tell them apart should read tenantId.
    QString tenantIdText() const { return tenantId.value_or(QString()); }

    // Tokens take part in the comparison, so a copy made by copyWithTokens with a different token
    // is unequal to the original.
    bool operator==(const AuthUser&) const = default;
};

class TotpSetupData {
    Q_GADGET
    QML_VALUE_TYPE(totpSetupData)
    Q_PROPERTY(QString secret MEMBER secret CONSTANT)
    Q_PROPERTY(QString otpauthUrl MEMBER otpauthUrl CONSTANT)
    Q_PROPERTY(QString issuer MEMBER issuer CONSTANT)
public:
    QString secret;
    QString otpauthUrl;
    // Also the value fromJson falls back to when the answer names no issuer.
    QString issuer = QStringLiteral("Quorvex");

    static TotpSetupData fromJson(const Json& json);
    bool operator==(const TotpSetupData&) const = default;
};

class ActiveDeviceSession {
    Q_GADGET
    QML_VALUE_TYPE(activeDeviceSession)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString device MEMBER device CONSTANT)
    Q_PROPERTY(QString platform MEMBER platform CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString lastUsedAt MEMBER lastUsedAt CONSTANT)
    Q_PROPERTY(QString expiresAt MEMBER expiresAt CONSTANT)
    Q_PROPERTY(bool isCurrent MEMBER isCurrent CONSTANT)
public:
    QString id;
    QString device = QStringLiteral("Quorvex App");
    QString platform = QStringLiteral("App");
    // The three times stay as the text received; nothing here parses or orders them.
    QString createdAt;
    QString lastUsedAt;
    QString expiresAt;
    bool isCurrent = false;

    static ActiveDeviceSession fromJson(const Json& json);
    bool operator==(const ActiveDeviceSession&) const = default;
};

} // namespace quorvex
