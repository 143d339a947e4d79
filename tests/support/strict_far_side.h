#pragma once

// A far side that keeps a call's transport as a WebRTC browser does: once the call is
// established, a re-offer or a re-answer that changes the DTLS role (a=setup), the DTLS
// fingerprint or the ICE credentials is refused, as a browser refuses it ("Failed to set
// SSL role for the transport") before it ends the call. webrtcbin takes all of these
// without a word, so calls between two of our phones never showed such a change. Its
// offers say a=setup:actpass, re-offers too, as a browser's do. The far side can also
// rewrite its next offer (a re-offer in another codec, as a PBX that re-bridges the call
// sends).

#include "services/webrtc_call_media.h"
#include "support/sip_test_phone.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvex::testing {

// What the far side refused, and its next offer's rewrite; shared by its calls' media.
struct FarSideChecks {
    QStringList refusals;  // "<re-offer|re-answer>: <what> <before> -> <after>"
    std::function<QString(const QString&)> nextOffer; // used once, on the next offer made
};

class StrictCallMedia : public WebRtcCallMedia {
public:
    StrictCallMedia(media::MediaSessionOptions options, std::shared_ptr<FarSideChecks> checks);

    QCoro::Task<QString> createOffer(MediaDirection direction) override;
    QCoro::Task<QString> createAnswer(QString offer, MediaDirection wanted) override;
    QCoro::Task<bool> setRemoteAnswer(QString answer) override;

private:
    // The other side's transport as the first exchange agreed it.
    struct Transport {
        QString role; // "active" or "passive"
        QString fingerprint;
        QString ufrag;
        QString pwd;
    };
    bool accepts(const QString& remote, bool isOffer);
    void settle(const QString& theirs, const QString& ours, bool theyOffered);

    std::shared_ptr<FarSideChecks> m_checks;
    std::optional<Transport> m_theirs;
    QString m_lastOffer;
};

class StrictCallMediaFactory : public WebRtcCallMediaFactory {
public:
    using WebRtcCallMediaFactory::WebRtcCallMediaFactory;
    std::unique_ptr<sip::CallMedia> create(const sip::CallMediaConfig& config) override;
    // Every call's media is made for it (the far side keeps no spare).
    void keepSpare(const sip::CallMediaConfig&) override {}

    std::shared_ptr<FarSideChecks> checks = std::make_shared<FarSideChecks>();
};

// A phone with real media on test sources (a sine of `tone` Hz, sinks that listen for
// `expect` Hz), a DTLS certificate of its own, and the browser's checks.
std::unique_ptr<TestPhone> strictPhone(QString extension, double tone, double expect, QString certificate);
// The checks of a phone made by strictPhone.
FarSideChecks& checksOf(const TestPhone* phone);

} // namespace quorvex::testing
