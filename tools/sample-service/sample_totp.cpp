/*
 * Turns a base32 secret into key bytes, runs HMAC-SHA1 over an eight-byte step counter and cuts
 * six digits from the digest; matching recomputes that code for the steps around the clock's
 * present one, and new secrets are drawn from the same alphabet.
 */
#include "sample-service/sample_totp.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace quorvex::sample {

namespace {

const QByteArray kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

QByteArray base32Decode(const QByteArray& text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (char c : text.toUpper()) {
        const int v = kAlphabet.indexOf(c);
        // Characters outside the alphabet, such as spaces and "=" padding, are skipped.
        if (v < 0)
            continue;
        buffer = (buffer << 5) | quint32(v);
        bits += 5;
        if (bits >= 8) {
            // "MY" is 12 and 24: ten bits, 408; shifted right by two, they give byte 102, and two
            // bits wait.
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

} // namespace

QString totpAt(const QString& base32Secret, qint64 step)
{
    const QByteArray key = base32Decode(base32Secret.toLatin1());
    QByteArray counter(8, '\0');
    // The counter is big-endian, so the lowest byte goes in last place.
    for (int i = 7; i >= 0; --i) {
        counter[i] = char(step & 0xff);
        step >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // At most 15, so offset + 3 stays within the 20-byte digest.
    const int offset = mac[19] & 0x0f;
    const quint32 binary = (quint32(mac[offset] & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16)
        | (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

bool totpMatches(const QString& base32Secret, const QString& code)
{
    if (code.size() != 6 || base32Secret.isEmpty())
        return false;
    const qint64 step = QDateTime::currentSecsSinceEpoch() / 30;
    for (qint64 s = step - 1; s <= step + 1; ++s)
        if (totpAt(base32Secret, s) == code)
            return true;
    return false;
}

QString newTotpSecret()
{
    QString out;
    for (int i = 0; i < 32; ++i)
        out.append(QLatin1Char(kAlphabet.at(int(QRandomGenerator::system()->bounded(32)))));
    return out;
}

} // namespace quorvex::sample
