#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace quorvex::sip {

// A "Digest" challenge from WWW-Authenticate or Proxy-Authenticate.
struct SipDigestChallenge {
    QByteArray realm;
    QByteArray nonce;
    QByteArray opaque;
    QByteArray algorithm = "MD5";
    QList<QByteArray> qop;
    bool stale = false;

    bool offersQopAuth() const;
    static std::optional<SipDigestChallenge> parse(QByteArrayView headerValue);
};

struct SipDigestCredentials {
    QByteArray username;
    QByteArray password;
};

// Builds the Authorization / Proxy-Authorization value for one request (RFC 2617,
// MD5 with qop=auth when offered). Answers nothing for an algorithm we cannot do.
// The value holds the digest response: it must never be logged.
std::optional<QByteArray> buildDigestAuthorization(const SipDigestChallenge& challenge,
                                                   const SipDigestCredentials& credentials,
                                                   QByteArrayView method, QByteArrayView digestUri,
                                                   QByteArrayView cnonce, quint32 nonceCount);

} // namespace quorvex::sip
