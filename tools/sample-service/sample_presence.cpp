/*
 * Tracks who is registered and who is talking by asking the SIP server over JSON-RPC once a
 * second. Each timer tick posts two independent requests, and their answers may arrive in either
 * order. Each usable answer replaces only its own half of the state, and the change callback runs
 * when that half differs from before.
 */
#include "sample-service/sample_presence.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace quorvex::sample {

namespace {

constexpr int kPollMs = 1000;

// "sip:1002@quorvex.test" or "1002@quorvex.test" or "1002": "1002".
QString userOf(const QString& uri)
{
    // A string without "@" has a single section, so a bare "1002" comes back whole.
    QString user = uri.startsWith(QLatin1String("sip:")) ? uri.mid(4) : uri;
    return user.section(QLatin1Char('@'), 0, 0);
}

// Every value under `key`, however deep.
void collect(const Json& value, const char* key, QList<const Json*>& out)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == key)
                out.append(&it.value());
            // The search goes on inside a matching value too. The collected pointers refer into
            // the caller's JSON, which must outlive the list.
            collect(it.value(), key, out);
        }
    } else if (value.is_array()) {
        for (const Json& item : value)
            collect(item, key, out);
    }
}

} // namespace

PbxPresence::PbxPresence(const SampleState& state, std::function<void()> onChange)
    : m_state(state)
    , m_onChange(std::move(onChange))
{
    // With m_network as context, the connection ends when that object is destroyed. The first poll
    // comes one interval after construction.
    QObject::connect(&m_timer, &QTimer::timeout, &m_network, [this] { poll(); });
    m_timer.start(kPollMs);
}

std::optional<PbxPresence::Call> PbxPresence::call(const QString& extension) const
{
    const auto it = m_calls.constFind(extension);
    if (it == m_calls.cend())
        return std::nullopt;
    return *it;
}

QSet<QString> PbxPresence::registeredIn(const Json& dump)
{
    // {"result": {"Domains": [{"Domain": {"AoRs": [{"Info": {"AoR": "1002", "Contacts": [...]}}]}}]}}
    QSet<QString> out;
    QList<const Json*> records;
    collect(dump, "Info", records);
    for (const Json* info : records) {
        const Json* contacts = json::get(*info, "Contacts");
        // A record with an empty contact list does not count as registered.
        if (contacts && contacts->is_array() && !contacts->empty())
            out.insert(userOf(textAt(*info, "AoR")));
    }
    return out;
}

QHash<QString, PbxPresence::Call> PbxPresence::callsIn(const Json& list)
{
    // {"result": [{"from_uri": "sip:1002@...", "to_uri": "sip:9196@...", "state": 4, ...}]}
    QHash<QString, Call> out;
    const Json* dialogs = json::get(list, "result");
    if (!dialogs || !dialogs->is_array())
        return out;
    for (const Json& dialog : *dialogs) {
        // Answered calls only (3 and 4: confirmed); a ringing one is not a call yet.
        const qint64 state = _asInt(json::get(dialog, "state"), 0);
        if (state != 3 && state != 4)
            continue;
        const QString from = userOf(textAt(dialog, "from_uri"));
        const QString to = userOf(textAt(dialog, "to_uri"));
        if (from.isEmpty() || to.isEmpty())
            continue;
        // Each dialog is stored under both ends: 1002 calling 9196 gives 1002 the peer 9196 with
        // true, and 9196 the peer 1002 with false. If an extension is in several dialogs, the last
        // one listed wins.
        out.insert(from, Call{to, true});
        out.insert(to, Call{from, false});
    }
    return out;
}

void PbxPresence::poll()
{
    // The address is read anew on each tick, and while it is empty nothing is sent and the last
    // state stays.
    const QString url = textAt(sipServerOf(m_state), "rpc_url");
    if (url.isEmpty())
        return;
    for (const QByteArray method : {QByteArrayLiteral("ul.dump"), QByteArrayLiteral("dlg.list")}) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The timeout equals the poll interval, so stalled requests do not pile up.
        request.setTransferTimeout(kPollMs);
        QNetworkReply* reply = m_network.post(request, R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"("})");
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, method] {
            reply->deleteLater();
            // A failed request leaves the previous state in place.
            if (reply->error() == QNetworkReply::NoError)
                take(method, reply->readAll());
        });
    }
}

void PbxPresence::take(const QByteArray& method, const QByteArray& answer)
{
    const std::optional<Json> body = json::parseObject(answer);
    if (!body)
        return;
    // The first parsed answer counts as a change even if it lists nothing, since it moves the
    // state from unknown to known.
    bool changed = !m_known;
    m_known = true;
    if (method == "ul.dump") {
        QSet<QString> registered = registeredIn(*body);
        changed = changed || registered != m_registered;
        m_registered = std::move(registered);
    } else {
        QHash<QString, Call> calls = callsIn(*body);
        changed = changed || calls != m_calls;
        m_calls = std::move(calls);
    }
    // The callback runs after the new state is stored, so a call() made from it sees the current
    // data.
    if (changed && m_onChange)
        m_onChange();
}

} // namespace quorvex::sample
