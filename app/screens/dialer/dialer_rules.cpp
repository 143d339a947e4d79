/*
 * Holds the dialer's sizing, text and colour rules as functions of their arguments alone. The key
 * size builds on the compact test, and money and count texts share one fixed locale, so they read
 * the same whatever the system's language is. The other dialer states call these rules for their
 * own texts.
 */
#include "screens/dialer/dialer_rules.h"

#include "theme/pbx_palette.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quorvex {

bool DialerRules::compact(double maxHeight)
{
    return std::isfinite(maxHeight) && maxHeight > 0 && maxHeight < 540;
}

double DialerRules::keySize(double maxHeight)
{
    if (!std::isfinite(maxHeight) || maxHeight <= 0)
        return 76;
    const double reserved = compact(maxHeight) ? 196 : 250;
    // Height 500 is compact: (500 - 196) / 5 = 60.8. Height 600 is regular: (600 - 250) / 5 = 70.
    // The upper limit is reached from 630, the lower one at 436 and below.
    return std::clamp((maxHeight - reserved) / 5, 48.0, 76.0);
}

bool DialerRules::keyShowsLetters(const QString& digit, double size)
{
    return size >= 52 && digit != QLatin1String("*") && digit != QLatin1String("#");
}

QString DialerRules::filterNumberInput(const QString& text)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kMaxDialed));
    for (const QChar c : text) {
        // The limit counts kept characters, not those read, so dropped letters use up no room:
        // "Call 12a" becomes " 12", with its space.
        if (out.size() >= kMaxDialed)
            break;
        const char16_t u = c.unicode();
        const bool keep = (u >= u'0' && u <= u'9') || u == u'+' || u == u'*' || u == u'#' || u == u'-'
                          || u == u'(' || u == u')' || c.isSpace();
        if (keep)
            out.append(c);
    }
    return out;
}

QString DialerRules::sipPillText(const QString& status, const QString& extension, const QString& cause)
{
    // Tested before the status: without an extension even "registered" asks for one.
    if (extension.isEmpty())
        return QStringLiteral("Choose extension");
    if (status == QLatin1String("registered"))
        return QStringLiteral("Calling from %1").arg(extension);
    if (status == QLatin1String("connecting"))
        return QStringLiteral("Ext %1 • Connecting…").arg(extension);
    if (status == QLatin1String("failed"))
        return QStringLiteral("Ext %1 • %2").arg(extension, cause.isEmpty() ? QStringLiteral("Not connected") : cause);
    return QStringLiteral("Ext %1 • Offline").arg(extension);
}

QColor DialerRules::sipPillTone(const QString& status)
{
    if (status == QLatin1String("registered"))
        return StatusTone::good();
    if (status == QLatin1String("failed"))
        return StatusTone::critical();
    return StatusTone::warning();
}

QColor DialerRules::blfLampColor(const QString& status)
{
    if (status == QLatin1String("On Call"))
        return StatusTone::critical();
    if (status == QLatin1String("Ringing") || status == QLatin1String("Paused"))
        return StatusTone::warning();
    if (status == QLatin1String("Available"))
        return StatusTone::good();
    // This overload ignores the alpha bits, so the grey is opaque.
    return QColor::fromRgb(0x9E9E9E);
}

QColor DialerRules::presenceColor(const QString& status, const QColor& muted)
{
    const QString s = status.toLower();
    // The first match wins, so a text naming both a call and ringing gets the critical tone.
    if (s.contains(QLatin1String("on call")) || s.contains(QLatin1String("busy")))
        return StatusTone::critical();
    if (s.contains(QLatin1String("ring")) || s.contains(QLatin1String("paus")) || s.contains(QLatin1String("dnd")))
        return StatusTone::warning();
    if (s.contains(QLatin1String("offline")))
        return muted;
    // Any text not matched above, an empty one included, counts as good.
    return StatusTone::good();
}

namespace {
// Figures in the dollar's own style, grouped by thousands ("1,842.35").
const QLocale& figures()
{
    // Built on first use and then shared by every call.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}
} // namespace

QString DialerRules::money(double value, int decimals)
{
    return QStringLiteral("$") + figures().toString(value, 'f', decimals);
}

QString DialerRules::count(qint64 value)
{
    return figures().toString(value);
}

} // namespace quorvex
