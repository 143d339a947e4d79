#pragma once

// What the sample PBX knows of the sample users' phones: who is registered and who is in a
// call with whom, read every second over the PBX's RPC (Kamailio's "ul.dump" and
// "dlg.list"). The sample's busy lamps follow it.

#include "sample-service/sample_service.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

namespace quorvex::sample {

class PbxPresence {
public:
    // A call in progress as one of its two parties sees it.
    struct Call {
        QString other;   // the other party's extension
        bool outbound = false;
        bool operator==(const Call&) const = default;
    };

    // `onChange` runs when what the PBX says changed.
    PbxPresence(const SampleState& state, std::function<void()> onChange);

    // Whether the PBX answered at all (no PBX runs in the tests without one).
    bool known() const { return m_known; }
    bool registered(const QString& extension) const { return m_registered.contains(extension); }
    std::optional<Call> call(const QString& extension) const;

    // The readers of the two answers, for the tests: the registered users, and each party
    // of each answered call.
    static QSet<QString> registeredIn(const Json& userLocationDump);
    static QHash<QString, Call> callsIn(const Json& dialogList);

private:
    void poll();
    void take(const QByteArray& method, const QByteArray& answer);

    const SampleState& m_state;
    std::function<void()> m_onChange;
    QNetworkAccessManager m_network;
    QTimer m_timer;
    bool m_known = false;
    QSet<QString> m_registered;
    QHash<QString, Call> m_calls;
};

} // namespace quorvex::sample
