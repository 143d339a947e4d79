#pragma once

// Outside links and typed text turned into something the softphone can dial. Pure
// functions, safe on any thread.

#include <QString>

#include <optional>
#include <variant>

namespace quorvex {

// A cleaned number to dial.
struct DialLink {
    QString number;
    bool operator==(const DialLink&) const = default;
};

// A QR sign-in link, handed unchanged to the QR sign-in flow.
struct QrSignInLink {
    QString uri;
    bool operator==(const QrSignInLink&) const = default;
};

// Every link of any other form.
struct UnknownLink {
    bool operator==(const UnknownLink&) const = default;
};

using DeepLinkAction = std::variant<UnknownLink, DialLink, QrSignInLink>;

// Link text as the system delivers it: "tel", "sip" and "sips" addresses, and the app's
// own "quorvex" links (hosts "dial" and "qr"). Never fails: anything else, a malformed
// escape included, is an UnknownLink.
DeepLinkAction parseDeepLink(const QString& link);

// The dialable number in `raw` (percent-escapes decoded, URI parameters and the domain
// of a SIP address dropped, separators removed), or nothing when it holds none.
// `strict` keeps ";" and "?" in the text, so they make the number invalid.
std::optional<QString> sanitizeDialNumber(const QString& raw, bool strict = false);

// Digits with at most one leading "+".
QString normalizeNumber(const QString& text);

// The telephone-keypad digits of a name: letters a to z by their keypad key, digits kept,
// everything else dropped.
QString t9(const QString& text);

} // namespace quorvex
