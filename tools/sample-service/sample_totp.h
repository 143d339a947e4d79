#pragma once

// Authenticator codes of the sample tenant's two-step users (RFC 6238: six digits,
// 30-second steps, HMAC-SHA1, one step of drift either way).

#include <QByteArray>
#include <QString>

namespace quorvex::sample {

// The six-digit code of a base32 secret at the given 30-second step.
QString totpAt(const QString& base32Secret, qint64 step);
// True when `code` is the secret's code now, a step before or a step after.
bool totpMatches(const QString& base32Secret, const QString& code);
// A fresh random base32 secret (160 bits).
QString newTotpSecret();

} // namespace quorvex::sample
