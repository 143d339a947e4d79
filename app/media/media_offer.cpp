/*
 * Reads an SDP offer as plain text and returns the first reason it cannot be answered, or an empty
 * optional. Cheap checks come first: printable text, the version line, an audio section. One walk
 * over the lines then gathers the transport protocol, ICE credentials and fingerprint, and the
 * codec choice is tried last. No state is kept between calls.
 */
#include "media/media_offer.h"

#include "media/media_sdp.h"

#include <QStringList>

namespace quorvex::media::sdp {

namespace {

bool isText(const QString& text)
{
    // U+FFFD is what Qt's decoders put in place of bytes they cannot decode, so finding one means
    // the input was not valid text.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            return false;
        if (c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> offerRefusal(const QString& offer)
{
    if (!isText(offer))
        return QStringLiteral("the offer is not SDP text");
    const QStringList lines = offer.split(QLatin1Char('\n'));
    // split() yields at least one element even for an empty offer, so first() is valid; trimmed()
    // drops the CR of a CRLF ending.
    if (lines.first().trimmed() != QLatin1String("v=0"))
        return QStringLiteral("the offer is not SDP");
    if (!hasMedia(offer, QStringLiteral("audio")))
        return QStringLiteral("the offer has no audio");
    // The attributes of the session and of the first audio section.
    QString protocol;
    bool inAudio = false;
    bool seenAudio = false;
    bool ufrag = false, pwd = false, fingerprint = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("m="))) {
            // A second audio line finds seenAudio set, so inAudio turns false and its attributes
            // are skipped.
            inAudio = !seenAudio && line.startsWith(QLatin1String("m=audio "));
            seenAudio = seenAudio || inAudio;
            // In "m=audio 9 UDP/TLS/RTP/SAVPF 111", field 2 is "UDP/TLS/RTP/SAVPF".
            if (inAudio)
                protocol = line.section(QLatin1Char(' '), 2, 2);
            continue;
        }
        if (seenAudio && !inAudio)
            continue;
        ufrag = ufrag || line.startsWith(QLatin1String("a=ice-ufrag:"));
        pwd = pwd || line.startsWith(QLatin1String("a=ice-pwd:"));
        fingerprint = fingerprint || line.startsWith(QLatin1String("a=fingerprint:"));
    }
    if (protocol != QLatin1String("UDP/TLS/RTP/SAVPF") && protocol != QLatin1String("UDP/TLS/RTP/SAVP"))
        return QStringLiteral("the offer's audio is not DTLS-SRTP: ") + protocol;
    if (!ufrag || !pwd)
        return QStringLiteral("the offer has no ICE credentials");
    if (!fingerprint)
        return QStringLiteral("the offer has no DTLS fingerprint");
    if (!answerCodec(offer, QStringLiteral("auto")))
        return QStringLiteral("the offer has no audio codec in common");
    return std::nullopt;
}

} // namespace quorvex::media::sdp
