#include "controller/display_name.h"

namespace quorvex {

namespace {

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069: they turn the text around
// them (and what follows it on the line) the other way.
bool isBidiFormatting(char16_t unit)
{
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E)
        || (unit >= 0x2066 && unit <= 0x2069);
}

} // namespace

QString boundedDisplayName(const QString& name)
{
    QString clean;
    for (const QChar c : name) {
        // Enough is read for the name shown, whatever white space the rest would fold.
        if (clean.size() > 4 * kMaxDisplayNameLength)
            break;
        if (isBidiFormatting(c.unicode()))
            continue;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph) {
            if (c.isSpace())
                clean.append(QLatin1Char(' '));
            continue;
        }
        clean.append(c);
    }
    return cutWithEllipsis(clean.simplified(), kMaxDisplayNameLength);
}

QString cutWithEllipsis(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

} // namespace quorvex
