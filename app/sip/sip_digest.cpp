/*
 * Turns a Digest challenge header into fields and computes the matching authorization value from
 * them. Parsing undoes the quoting, so the hashes work on plain text, and building quotes the
 * values again for the header. Whether the challenge offers qop=auth decides both the hash formula
 * and the extra parameters sent, and the two must agree.
 */
#include "sip/sip_digest.h"

#include "sip/sip_message.h"
#include "sip/sip_parser.h"

#include <QCryptographicHash>

namespace quorvex::sip {

namespace {

QByteArray md5Hex(QByteArrayView text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

} // namespace

// An empty list gives false, which selects the older response form without cnonce and count.
bool SipDigestChallenge::offersQopAuth() const
{
    for (const auto& q : qop)
        if (q.compare("auth", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<SipDigestChallenge> SipDigestChallenge::parse(QByteArrayView headerValue)
{
    QByteArrayView v = headerValue.trimmed();
    // The length test comes first so that reading v[6] stays in range. White space must follow the
    // scheme name, so "DigestX" is refused.
    if (v.size() < 7 || v.first(6).compare("Digest", Qt::CaseInsensitive) != 0 || (v[6] != ' ' && v[6] != '\t'))
        return std::nullopt;
    SipDigestChallenge c;
    // The splitter respects quotes, so qop="auth,auth-int" arrives as one item and is split
    // further down, after unquoting.
    for (const auto& item : splitHeaderList(v.sliced(7))) {
        // Only the first '=' separates name and value, so a nonce that ends in "==" stays whole.
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray name = item.first(eq).trimmed().toLower();
        QByteArray value = item.sliced(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            QByteArray unq;
            for (qsizetype i = 1; i + 1 < value.size(); ++i) {
                // The bound keeps the closing quote from being taken as an escaped character; a
                // backslash right before it is kept literally.
                if (value[i] == '\\' && i + 2 < value.size())
                    ++i;
                unq += value[i];
            }
            value = unq;
        }
        if (name == "realm")
            c.realm = value;
        else if (name == "nonce")
            c.nonce = value;
        else if (name == "opaque")
            c.opaque = value;
        else if (name == "algorithm")
            c.algorithm = value;
        else if (name == "stale")
            c.stale = value.compare("true", Qt::CaseInsensitive) == 0;
        else if (name == "qop")
            for (const auto& q : value.split(','))
                if (!q.trimmed().isEmpty())
                    c.qop.append(q.trimmed());
    }
    // Realm may be missing, but no response can be computed without a nonce.
    if (c.nonce.isEmpty())
        return std::nullopt;
    return c;
}

std::optional<QByteArray> buildDigestAuthorization(const SipDigestChallenge& challenge,
                                                   const SipDigestCredentials& credentials,
                                                   QByteArrayView method, QByteArrayView digestUri,
                                                   QByteArrayView cnonce, quint32 nonceCount)
{
    if (challenge.algorithm.compare("MD5", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A challenge that offers only auth-int is not one we can answer.
    if (!challenge.qop.isEmpty() && !challenge.offersQopAuth())
        return std::nullopt;
    // The hash takes user name and realm unescaped; quoteString applies only to the header text.
    const QByteArray ha1 = md5Hex(credentials.username + ':' + challenge.realm + ':' + credentials.password);
    const QByteArray ha2 = md5Hex(method.toByteArray() + ':' + digestUri.toByteArray());
    // The count is eight hex digits, so 26 becomes "0000001a". The same text goes into the hash
    // and the nc parameter.
    const QByteArray nc = QByteArray::number(nonceCount, 16).rightJustified(8, '0');
    QByteArray response;
    if (challenge.offersQopAuth())
        response = md5Hex(ha1 + ':' + challenge.nonce + ':' + nc + ':' + cnonce.toByteArray() + ":auth:" + ha2);
    else
        response = md5Hex(ha1 + ':' + challenge.nonce + ':' + ha2);

    QByteArray out = "Digest username=" + quoteString(credentials.username) + ", realm=" + quoteString(challenge.realm)
        + ", nonce=" + quoteString(challenge.nonce) + ", uri=" + quoteString(digestUri) + ", response=\"" + response
        + "\", algorithm=MD5";
    if (!challenge.opaque.isEmpty())
        out += ", opaque=" + quoteString(challenge.opaque);
    // qop and nc go out unquoted, cnonce quoted. They are left out when the challenge offered no
    // qop, since the hash then does not cover them.
    if (challenge.offersQopAuth())
        out += ", qop=auth, cnonce=" + quoteString(cnonce) + ", nc=" + nc;
    return out;
}

} // namespace quorvex::sip
