/*
 * Keeps the list of route installers that the area files fill in before main runs, and gives those
 * areas the helpers they share. An area typically loads its seed with loadData and guards its
 * routes with userForRequest, which reads back the tokens that makeAccessToken issues: it decodes
 * the payload, checks the expiry and finds the user by "sub". Helpers that return a pointer point
 * into the caller's JSON, so the result holds only until that list changes.
 */
#include "sample-service/sample_service.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

namespace quorvex::sample {

namespace {
// The list is created on the first call, so an area's static initializer can register itself
// whichever source file is initialized first.
std::vector<std::pair<const char*, AreaInstaller>>& registry()
{
    static std::vector<std::pair<const char*, AreaInstaller>> list;
    return list;
}
} // namespace

bool registerArea(const char* name, AreaInstaller installer)
{
    registry().emplace_back(name, std::move(installer));
    return true;
}

const std::vector<std::pair<const char*, AreaInstaller>>& areas() { return registry(); }

Json sipServerOf(const SampleState& state)
{
    // A server set in the state wins over the file. The file is read again on each call, so a PBX
    // that comes up later is noticed without a restart; a missing or unparsable file counts as no
    // PBX.
    if (!state.sipServer.empty() || state.sipServerFile.isEmpty())
        return state.sipServer;
    QFile file(state.sipServerFile);
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    const std::optional<Json> announced = json::parseObject(file.readAll());
    return announced ? *announced : Json::object();
}

Json loadData(const QString& fileName)
{
    QFile file(QStringLiteral(QUORVEX_SAMPLE_DATA_DIR) + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    auto parsed = json::parse(file.readAll());
    return parsed ? *parsed : Json();
}

QString makeAccessToken(const std::string& userId, int seconds)
{
    Json header = {{"alg", "none"}, {"typ", "JWT"}};
    Json payload = Json::object();
    payload["sub"] = userId;
    payload["exp"] = QDateTime::currentSecsSinceEpoch() + seconds;
    // The random id makes two tokens differ even when they are issued to the same user within one
    // second.
    payload["jti"] = QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    const auto enc = [](const Json& j) {
        return json::dump(j).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(enc(header) + '.' + enc(payload) + ".sample");
}

QString makeRefreshToken()
{
    // The size must stay a multiple of 4, as the buffer is filled as 32-bit words: 24 bytes are 6
    // words and encode to 32 characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

const Json* userForRequest(const SampleState& state, const testing::RecordedRequest& request)
{
    const QByteArray auth = request.header("authorization");
    if (!auth.startsWith("Bearer "))
        return nullptr;
    const QList<QByteArray> parts = auth.mid(7).split('.');
    if (parts.size() != 3)
        return nullptr;
    auto payload = json::parseObject(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
    if (!payload)
        return nullptr;
    // A token still passes in the very second it expires; it is refused from the next one on.
    if (_asInt(json::get(*payload, "exp")) < QDateTime::currentSecsSinceEpoch())
        return nullptr;
    const QString sub = _asStr(json::get(*payload, "sub"));
    for (const auto& u : state.users)
        if (_asStr(json::get(u, "id")) == sub)
            return &u;
    return nullptr;
}

testing::Reply unauthorized() { return testing::Reply::json(401, Json{{"error", "Sign in again."}}); }

testing::Reply notFound(const char* error) { return testing::Reply::json(404, Json{{"error", error}}); }

bool isAdminRole(const Json& user)
{
    const QString role = _asStr(json::get(user, "role"));
    return role == QLatin1String("super_admin") || role == QLatin1String("tenant_admin")
        || role == QLatin1String("reseller_admin");
}

QString segmentAfter(const QString& path, const QString& prefix)
{
    return path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
}

Json* findBy(Json& list, const char* key, const QString& value)
{
    for (auto& item : list)
        if (_asStr(json::get(item, key)) == value)
            return &item;
    return nullptr;
}

} // namespace quorvex::sample
