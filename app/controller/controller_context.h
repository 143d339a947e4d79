#pragma once

// What the controller's area objects stand on (UI thread): the session's client, address,
// generation and guard, the signed-in user, notification and the shared notices; the
// other areas; and the few values and hooks of the root's areas that they read or start.
// The controller is the one implementation; an area holds it by reference for its life.

#include "controller/controller_areas.h"
#include "models/auth_models.h"
#include "models/json.h"
#include "models/record_readers.h"
#include "services/http_types.h"
#include "services/rest_reply.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace quorvex {

// A write that never reached the server.
inline const QString kNotSavedUnreachable =
    QStringLiteral("Not saved: could not reach the server. Check your connection and try again.");

class CdrRecord;
class CrmCallerProfile;

class ControllerContext {
public:
    // ---- the session ----------------------------------------------------------------
    virtual QString baseUrl() const = 0;
    // Counts sign-ins and sign-outs: an await that ends in another generation changes nothing.
    virtual quint64 sessionGeneration() const = 0;
    virtual const std::optional<AuthUser>& user() const = 0;
    bool isAdminUser() const { return user() && user()->isAdmin(); }
    bool isSuperAdminUser() const { return user() && user()->isSuperAdmin(); }
    // Requests of the current session: the session client, `_headers` and a guard that
    // drops an answer arriving after the session has ended.
    virtual RestSession restSession() = 0;
    QUrl serviceUrl(const QString& path) const;
    // `rest::send` of the current session to the service's `path`.
    QCoro::Task<rest::Reply> _send(QByteArray method, const QString& path, const rest::Operation& operation,
                                   QByteArray body = {});
    HttpHeaders _headers() const;
    static QString _extractErrorMessage(const HttpResponse& response, const QString& fallback);
    QCoro::Task<void> _fetchListEndpoint(QString path, std::function<void(const std::vector<Json>&)> callback,
                                         bool allowEmpty = false);
    // `_fetchListEndpoint` read into records: the list's objects as T, read on a worker
    // thread when the answer is large (rest::readBuilt). No value when the callback would not
    // have been called, or when a later read of `order` was taken first.
    template <typename T>
    QCoro::Task<rest::Read<QList<T>>> fetchList(QString path, bool allowEmpty, rest::NewestRead* order);
    static qint64 _parseInt(const Json& value, qint64 fallback);
    static double _parseDouble(const Json& value, double fallback);

    // ---- notification and the shared notices ----------------------------------------
    // Emits each named area's signal, then the controller's `changed()` once.
    virtual void notify(std::initializer_list<ControllerArea> areas) = 0;
    void notify(ControllerArea area) { notify({area}); }
    // The one-shot action notice (`lastActionError`, startup area); notify Startup after it.
    virtual void setLastActionError(std::optional<QString> text) = 0;
    // A read answered: the service is up (`gatewayHealthy`, core area); notify Core after it.
    virtual void markGatewayHealthy() = 0;

    // ---- the area objects ------------------------------------------------------------
    virtual AdminArea* admin() const = 0;
    virtual LiveOpsArea* liveOps() const = 0;
    virtual BillingArea* billing() const = 0;
    virtual AiArea* ai() const = 0;

    // ---- what the root's areas hold that the area objects read or start --------------
    virtual QString registeredExtension() const = 0;                 // sip
    virtual CallState* call() const = 0;                              // calls
    virtual const QList<CdrRecord>& localCdrs() const = 0;            // calls: this device's records
    virtual QCoro::Task<void> _registerActiveSipExtension() = 0;      // sip
    virtual void _syncOwnExtensionFeatures() = 0;                     // directory
    virtual QCoro::Task<std::optional<CrmCallerProfile>> lookupCrmCaller(QString number) = 0; // dialling
    virtual void clearAgoraSession() = 0;                             // realtime

protected:
    ControllerContext() = default;
    ~ControllerContext() = default;
    ControllerContext(const ControllerContext&) = delete;
    ControllerContext& operator=(const ControllerContext&) = delete;
};

template <typename T>
QCoro::Task<rest::Read<QList<T>>> ControllerContext::fetchList(QString path, bool allowEmpty, rest::NewestRead* order)
{
    const rest::Operation operation{"QuorvexController", "_fetchListEndpoint", std::chrono::seconds(6)};
    const rest::Reply reply = co_await _send("GET", path, operation);
    const auto build = [allowEmpty](Json body) -> std::optional<QList<T>> {
        const Json* list = rest::listIn(body);
        if (!list || (list->empty() && !allowEmpty))
            return std::nullopt;
        return recordsFromJson<T>(*list);
    };
    rest::Read<QList<T>> records = co_await rest::readBuilt<QList<T>>(reply, operation, build, order);
    co_return records;
}

} // namespace quorvex
