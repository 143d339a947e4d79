#pragma once

// SDP as other far sides write it, made from ours.

#include <QString>
#include <QStringList>

namespace quorvex::testing {

// `sdp` with its audio section carrying one codec only (`encoding` at 8 kHz on `pt`, with
// telephone-event at 8 kHz unless `tones` is false): what a PBX offers when it re-bridges
// the call to a leg of that codec.
inline QString withOnlyCodec(const QString& sdp, const QString& encoding, int pt, bool tones = true)
{
    QStringList lines = sdp.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList out;
    bool inAudio = false;
    for (const QString& line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("m="))) {
            inAudio = line.startsWith(QLatin1String("m=audio "));
            if (inAudio) {
                const QStringList m = line.split(QLatin1Char(' '));
                out << QStringLiteral("%1 %2 %3 %4%5").arg(m[0], m[1], m[2]).arg(pt).arg(tones ? QStringLiteral(" 126") : QString());
                out << QStringLiteral("a=rtpmap:%1 %2/8000").arg(pt).arg(encoding);
                if (tones)
                    out << QStringLiteral("a=rtpmap:126 telephone-event/8000") << QStringLiteral("a=fmtp:126 0-15");
                continue;
            }
        }
        if (inAudio && (line.startsWith(QLatin1String("a=rtpmap:")) || line.startsWith(QLatin1String("a=fmtp:"))
                        || line.startsWith(QLatin1String("a=rtcp-fb:"))))
            continue;
        out << line;
    }
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// `sdp` with telephone-event on `pt` at `rate` added to its audio section (a far side that
// takes it at every rate offered).
inline QString withTelephoneEvent(const QString& sdp, int pt, int rate)
{
    QStringList out;
    bool inAudio = false;
    for (const QString& line : sdp.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("m="))) {
            inAudio = line.startsWith(QLatin1String("m=audio "));
            out << (inAudio ? line + QLatin1Char(' ') + QString::number(pt) : line);
            if (inAudio)
                out << QStringLiteral("a=rtpmap:%1 telephone-event/%2").arg(pt).arg(rate)
                    << QStringLiteral("a=fmtp:%1 0-15").arg(pt);
            continue;
        }
        out << line;
    }
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace quorvex::testing
