#pragma once

// The dialer's rules without state: the page's sizing, the number field's filter, the
// registration pill and the busy-lamp and presence tones. Plain functions, shared by QML
// and tests.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class DialerRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int maxDialed READ maxDialed CONSTANT)

public:
    using QObject::QObject;

    static constexpr int kMaxDialed = 24;
    static int maxDialed() { return kMaxDialed; }

    // A page shorter than 540 is compact; an unmeasured (0 or infinite) height is not.
    Q_INVOKABLE static bool compact(double maxHeight);
    // clamp((maxHeight - 196 compact / 250 regular) / 5, 48, 76).
    Q_INVOKABLE static double keySize(double maxHeight);
    // Letters stand under a key's digit only on keys of 52 and up, never on "*" and "#".
    Q_INVOKABLE static bool keyShowsLetters(const QString& digit, double size);

    // What the number field keeps of typed or pasted text: digits, "+", "*", "#", "-",
    // white space and parentheses, cut to 24 characters.
    Q_INVOKABLE static QString filterNumberInput(const QString& text);

    // The registration pill: "Choose extension" without an extension, else by status
    // ("unregistered", "connecting", "registered", "failed").
    Q_INVOKABLE static QString sipPillText(const QString& status, const QString& extension, const QString& cause);
    Q_INVOKABLE static QColor sipPillTone(const QString& status);

    // The extension switcher's lamp: exact texts only, grey for any other.
    Q_INVOKABLE static QColor blfLampColor(const QString& status);
    // The directory's lamp: by what the lower-cased text contains; `muted` for offline.
    Q_INVOKABLE static QColor presenceColor(const QString& status, const QColor& muted);

    // "$0.025" and "$1,842.35" style money texts.
    Q_INVOKABLE static QString money(double value, int decimals);
    // A whole number grouped by thousands: "204,705".
    static QString count(qint64 value);
};

} // namespace quorvex
