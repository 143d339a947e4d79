/*
 * Builds the account records from JSON and turns the signed-in user back into JSON for storage. A
 * sign-in answer enters through AuthUser::fromJson with its token and live flag handed in by the
 * caller; the stored copy enters through fromStored, which takes those two out of the JSON and
 * then follows the same path. The key names written by toJson must therefore stay readable by
 * these two readers.
 */
#include "models/auth_models.h"

namespace quorvex {

AuthUser AuthUser::fromJson(const Json& json, bool isLiveServer, const QString& token,
                            std::optional<QString> refreshToken)
{
    // Starting from a default-built user lets the member initialisers double as fallbacks: an
    // answer without a role yields "agent".
    AuthUser u;
    u.id = pickStr(json, {"id"}, u.id);
    u.name = pickStr(json, {"name"}, u.name);
    u.email = pickStr(json, {"email"});
    u.role = pickStr(json, {"role"}, u.role);
    u.tenantName = pickStr(json, {"tenant_name", "tenantName"}, u.tenantName);
    u.tenantId = asOptStr(json::pick(json, {"tenant_id", "tenantId"}));
    u.extensionNumber = pickStr(json, {"extension_number", "extensionNumber"});
    u.sipPassword = pickStr(json, {"sip_password", "sipPassword"});
    u.token = token;
    // A refresh token handed in wins even when it is empty; only nullopt makes the reader look at
    // "refresh_token", which is how fromStored gets its own back.
    if (refreshToken)
        u.refreshToken = *refreshToken;
    else
        u.refreshToken = pickStr(json, {"refresh_token"});
    u.isLiveServer = isLiveServer;
    u.logoUrl = pickStr(json, {"logo_url", "logoUrl"});
    u.themeColor = pickStr(json, {"theme_color", "themeColor"});
    return u;
}

Json AuthUser::toJson() const
{
    Json j = Json::object();
    j["id"] = json::str(id);
    j["name"] = json::str(name);
    j["email"] = json::str(email);
    j["role"] = json::str(role);
    j["tenant_name"] = json::str(tenantName);
    // Absence is written as null instead of dropping the key, so the set of keys never varies.
    if (tenantId)
        j["tenant_id"] = json::str(*tenantId);
    else
        j["tenant_id"] = nullptr;
    j["extension_number"] = json::str(extensionNumber);
    j["sip_password"] = json::str(sipPassword);
    j["token"] = json::str(token);
    j["refresh_token"] = json::str(refreshToken);
    j["isLiveServer"] = isLiveServer;
    j["logo_url"] = json::str(logoUrl);
    j["theme_color"] = json::str(themeColor);
    return j;
}

AuthUser AuthUser::fromStored(const Json& stored)
{
    const Json* tokenValue = json::get(stored, "token");
    QString token;
    // A null token counts as missing and leaves the string empty.
    if (tokenValue && !tokenValue->is_null())
        token = json::textForm(*tokenValue);
    return fromJson(stored, isTrue(json::get(stored, "isLiveServer")), token);
}

AuthUser AuthUser::copyWithTokens(const QString& newToken, std::optional<QString> newRefreshToken) const
{
    AuthUser copy = *this;
    copy.token = newToken;
    if (newRefreshToken)
        copy.refreshToken = *newRefreshToken;
    return copy;
}

TotpSetupData TotpSetupData::fromJson(const Json& json)
{
    TotpSetupData t;
    t.secret = pickStr(json, {"secret"});
    t.otpauthUrl = pickStr(json, {"otpauth_url"});
    t.issuer = pickStr(json, {"issuer"}, t.issuer);
    return t;
}

ActiveDeviceSession ActiveDeviceSession::fromJson(const Json& json)
{
    ActiveDeviceSession s;
    s.id = pickStr(json, {"id"});
    s.device = pickStr(json, {"device"}, s.device);
    s.platform = pickStr(json, {"platform"}, s.platform);
    s.createdAt = pickStr(json, {"created_at"});
    // created_at is the second choice, so a session without a last use shows the time it was
    // created.
    s.lastUsedAt = pickStr(json, {"last_used_at", "created_at"});
    s.expiresAt = pickStr(json, {"expires_at"});
    s.isCurrent = isTrue(json::get(json, "is_current"));
    return s;
}

} // namespace quorvex
