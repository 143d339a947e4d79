/*
 * Filters text one UTF-16 unit at a time and shortens it. serviceText filters before it cuts, so
 * dropped characters take no room in the shown length. plainNumber is a separate filter that also
 * drops units of the format category and leaves no space for a control it removes.
 */
#include "models/shown_text.h"

namespace quorvex::shown_text {

bool isBidiFormatting(char16_t unit)
{
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E)
        || (unit >= 0x2066 && unit <= 0x2069);
}

QString withoutControls(QStringView text, qsizetype readAtMost)
{
    QString clean;
    const QStringView read = text.left(readAtMost);
    clean.reserve(read.size());
    for (const QChar c : read) {
        if (isBidiFormatting(c.unicode()))
            continue;
        const QChar::Category category = c.category();
        // Other_Format is not tested here, so a zero-width joiner stays and joined emoji keep
        // their shape.
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph) {
            // Each unit is replaced on its own: CR LF gives two spaces, while ESC leaves nothing.
            if (c.isSpace())
                clean.append(QLatin1Char(' '));
            continue;
        }
        clean.append(c);
    }
    return clean;
}

QString cut(const QString& text, qsizetype length, QStringView ellipsis)
{
    if (text.size() <= length)
        return text;
    // The ellipsis comes on top of the length: 300 with "..." gives up to 303 units, or 302 when a
    // pair would be split.
    qsizetype at = length;
    if (at > 0 && text.at(at - 1).isHighSurrogate())
        --at;
    return text.left(at).append(ellipsis);
}

QString serviceText(QStringView text)
{
    // Enough is read to fill the text shown; a megabyte of error is not walked.
    return cut(withoutControls(text, 2 * kMaxServiceTextLength), kMaxServiceTextLength, u"...");
}

QString plainNumber(const QString& number)
{
    QString clean;
    clean.reserve(number.size());
    for (const QChar c : number) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || isBidiFormatting(c.unicode()))
            continue;
        clean.append(c);
    }
    return clean;
}

} // namespace quorvex::shown_text
