/*
 * Reads and rewrites SDP as plain text and settles which audio codec, payload types and packet
 * length a call uses. The readers split the text into lines, find an m-section and turn its
 * formats into values that are matched against a small codec table. The with... functions take an
 * SDP and return a changed copy, joined with CRLF; several hand back the text as it came when the
 * section is absent or inactive. Nothing is kept between calls, but G.722 counts only once
 * GStreamer has started, so offers and answers made earlier leave it out.
 */
#include "media/media_sdp.h"

#include "media/media_runtime.h"

#include <QRegularExpression>

namespace quorvex::media {

// Audio settings change only when `audio` is a map, and then only for the keys it holds; a plain
// true or false leaves them as they were. `video` is set anew on every call: a map, even an empty
// one, or true turns it on, and anything else, a missing key included, turns it off.
void MediaSessionOptions::applyConstraints(const QVariantMap& constraints)
{
    const QVariant audio = constraints.value(QStringLiteral("audio"));
    if (audio.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = audio.toMap();
        if (a.contains(QStringLiteral("echoCancellation")))
            echoCancellation = a.value(QStringLiteral("echoCancellation")).toBool();
        if (a.contains(QStringLiteral("noiseSuppression")))
            noiseSuppression = a.value(QStringLiteral("noiseSuppression")).toBool();
        if (a.contains(QStringLiteral("autoGainControl")))
            autoGainControl = a.value(QStringLiteral("autoGainControl")).toBool();
    }
    const QVariant v = constraints.value(QStringLiteral("video"));
    video = v.typeId() == QMetaType::QVariantMap || (v.typeId() == QMetaType::Bool && v.toBool());
}

namespace sdp {

namespace {

// The codecs this program can negotiate. The row order is the order of preference in an offer, and
// the payload types are the ones offered; an answer takes over the far side's numbers instead.
const QList<CodecSpec>& table()
{
    static const QList<CodecSpec> t = {
        {QStringLiteral("opus"), QStringLiteral("OPUS"), 48000, 2, 111, 40},
        {QStringLiteral("g722"), QStringLiteral("G722"), 8000, 1, 9},
        {QStringLiteral("pcmu"), QStringLiteral("PCMU"), 8000, 1, 0},
        {QStringLiteral("pcma"), QStringLiteral("PCMA"), 8000, 1, 8},
    };
    return t;
}

bool available(const CodecSpec& c)
{
    // G.722 comes with gstreamer1.0-libav, which may be absent. Asked before GStreamer has
    // started (an incoming call's offer checked on the UI thread), it counts as absent
    // rather than the check waiting for the start.
    if (c.name == QLatin1String("g722"))
        return MediaRuntime::isStarted() && MediaRuntime::hasElement("avenc_g722")
            && MediaRuntime::hasElement("avdec_g722");
    return true;
}

// Accepts LF and CRLF line ends. Empty lines at the end are dropped, so that joinLines() closes
// the text with exactly one line break and lines inserted at the end of the last section do not
// land behind a blank one.
QStringList splitLines(const QString& sdp)
{
    QStringList lines = sdp.split(QLatin1Char('\n'));
    for (auto& l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString joinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// [first, last) line range of the first m-section of `kind`; first == -1 when absent.
std::pair<int, int> section(const QStringList& lines, const QString& kind)
{
    // The next m-line after the match ends the range, whatever its kind; without one the section
    // runs to the end of the text. Callers must test `first` before they index with it.
    int first = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("m=")))
            continue;
        if (first >= 0)
            return {first, i};
        // The kind is the word between "m=" and the first space: "m=audio 9 ..." gives "audio".
        if (lines[i].mid(2).section(QLatin1Char(' '), 0, 0) == kind)
            first = i;
    }
    return {first, int(lines.size())};
}

// A section takes part unless its port is 0 without being bundled.
bool active(const QStringList& lines, int first, int last)
{
    if (lines[first].section(QLatin1Char(' '), 1, 1) != QLatin1String("0"))
        return true;
    for (int i = first + 1; i < last; ++i) {
        if (lines[i] == QLatin1String("a=bundle-only"))
            return true;
    }
    return false;
}

// Payload types that may stand in an m-line without an rtpmap. Any other number starts with no
// name and a clock rate of 0, which matches no codec until an rtpmap fills it in. G.722 has an RTP
// clock of 8000 although it samples at 16 kHz.
Format staticFormat(int pt)
{
    switch (pt) {
    case 0:
        return {0, QStringLiteral("PCMU"), 8000, 1};
    case 8:
        return {8, QStringLiteral("PCMA"), 8000, 1};
    case 9:
        return {9, QStringLiteral("G722"), 8000, 1};
    default:
        return {pt, QString(), 0, 1};
    }
}

} // namespace

// Ignores case and returns a copy, so callers may change its payload type and channels without
// touching the table.
std::optional<CodecSpec> codecSpec(const QString& name)
{
    for (const auto& c : table()) {
        if (c.name == name.toLower() || c.encoding == name.toUpper())
            return c;
    }
    return std::nullopt;
}

// With "pcma" preferred the order is pcma, opus, g722 if available, pcmu. An unknown or
// unavailable preference leaves the table's own order.
QList<CodecSpec> offerOrder(const QString& preferred)
{
    QList<CodecSpec> out;
    if (auto p = codecSpec(preferred); p && available(*p))
        out.append(*p);
    for (const auto& c : table()) {
        // Comparing with the first entry is enough: only the preferred codec can be in the list
        // ahead of its turn.
        if (available(c) && (out.isEmpty() || out.first().name != c.name))
            out.append(c);
    }
    return out;
}

// Keeps the order of the m-line, which is the sender's order of preference; answerCodec() relies
// on that. The list is empty when the section is absent.
QList<Format> formats(const QString& text, const QString& kind)
{
    const QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, kind);
    if (first < 0)
        return {};
    QList<Format> out;
    const QStringList m = lines[first].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Words 0 to 2 are the kind, the port and the protocol; the formats follow. Those that are not
    // numbers, as in a data channel section, are passed over.
    for (int i = 3; i < m.size(); ++i) {
        bool ok = false;
        const int pt = m[i].toInt(&ok);
        if (ok)
            out.append(staticFormat(pt));
    }
    static const QRegularExpression rtpmap(QStringLiteral("^a=rtpmap:(\\d+)\\s+([^/\\s]+)/(\\d+)(?:/(\\d+))?"));
    for (int i = first + 1; i < last; ++i) {
        const auto match = rtpmap.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const int pt = match.captured(1).toInt();
        // An rtpmap overrides the static entry for its number, and one whose number is not in the
        // m-line is ignored. "a=rtpmap:111 opus/48000/2" gives OPUS, 48000, 2; without the last
        // part the channels are 1.
        for (auto& f : out) {
            if (f.payloadType == pt) {
                f.encoding = match.captured(2).toUpper();
                f.clockRate = match.captured(3).toInt();
                f.channels = match.captured(4).isEmpty() ? 1 : match.captured(4).toInt();
            }
        }
    }
    return out;
}

bool hasMedia(const QString& text, const QString& kind)
{
    const QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, kind);
    return first >= 0 && active(lines, first, last);
}

// The preferred codec wins if the offer has it and it can be used here; otherwise the first usable
// format in the offer's order does. For formats 111 0 8 (Opus, PCMU, PCMA), "pcma" picks 8 and an
// unknown preference picks 111. Null means no audio codec in common.
std::optional<CodecSpec> answerCodec(const QString& offer, const QString& preferred)
{
    const QList<Format> offered = formats(offer, QStringLiteral("audio"));
    auto pick = [&](const Format& f) -> std::optional<CodecSpec> {
        auto known = codecSpec(f.encoding);
        // telephone-event and formats without a name are not in the table, so they drop out here
        // and are never chosen as the codec.
        if (!known || !available(*known) || f.clockRate != known->clockRate)
            return std::nullopt;
        // The answer must use the number the offer gave the codec: Opus offered as 96 is answered
        // as 96, not as the table's 111.
        known->payloadType = f.payloadType;
        known->channels = f.channels;
        return known;
    };
    if (auto p = codecSpec(preferred)) {
        for (const auto& f : offered) {
            if (f.encoding == p->encoding) {
                if (auto s = pick(f))
                    return s;
            }
        }
    }
    for (const auto& f : offered) {
        if (auto s = pick(f))
            return s;
    }
    return std::nullopt;
}

// Goes through the answer's formats in order and takes the first known codec at its expected clock
// rate, with the answer's payload type and channels. It does not ask whether the elements for it
// are installed.
std::optional<CodecSpec> negotiatedCodec(const QString& answer)
{
    for (const auto& f : formats(answer, QStringLiteral("audio"))) {
        if (auto known = codecSpec(f.encoding); known && f.clockRate == known->clockRate) {
            known->payloadType = f.payloadType;
            known->channels = f.channels;
            return known;
        }
    }
    return std::nullopt;
}

// The rate must be that of the audio codec, since the events share its RTP clock: an SDP may list
// one type for 48000 and another for 8000. Returns -1 when there is none at this rate.
int telephoneEventType(const QString& text, int clockRate)
{
    for (const auto& f : formats(text, QStringLiteral("audio"))) {
        if (f.encoding == QLatin1String("TELEPHONE-EVENT") && f.clockRate == clockRate)
            return f.payloadType;
    }
    return -1;
}

// Adds a telephone-event format for each clock rate the audio codecs use, where the text has none
// yet and `typeByRate` names a number. With Opus and PCMU present and {48000: 110, 8000: 101},
// both 110 and 101 are added. Only numbers already in the text are checked for a clash, so the map
// must give each rate its own.
QString withTelephoneEvents(const QString& text, const QMap<int, int>& typeByRate)
{
    QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, QStringLiteral("audio"));
    if (first < 0 || !active(lines, first, last))
        return text;
    const QList<Format> present = formats(text, QStringLiteral("audio"));
    QList<int> rates;
    QList<int> covered;
    for (const auto& f : present) {
        if (f.encoding == QLatin1String("TELEPHONE-EVENT"))
            covered.append(f.clockRate);
        else if (f.clockRate > 0 && !rates.contains(f.clockRate))
            rates.append(f.clockRate);
    }
    QStringList added;
    for (int rate : rates) {
        if (covered.contains(rate) || !typeByRate.contains(rate))
            continue;
        const int pt = typeByRate.value(rate);
        bool taken = false;
        for (const auto& f : present)
            taken = taken || f.payloadType == pt;
        // The number already means another format in this section; reusing it would make both
        // ambiguous, so this rate goes without events.
        if (taken)
            continue;
        // Extends the m-line in place, so `first` and `last` still hold until the new attributes
        // are inserted below.
        lines[first] += QLatin1Char(' ') + QString::number(pt);
        added << QStringLiteral("a=rtpmap:%1 telephone-event/%2").arg(pt).arg(rate)
              << QStringLiteral("a=fmtp:%1 0-15").arg(pt);
    }
    if (added.isEmpty())
        return text;
    // After the last rtpmap/fmtp of the section, so the attributes stay grouped.
    int at = last;
    for (int i = first + 1; i < last; ++i) {
        if (lines[i].startsWith(QLatin1String("a=rtpmap:")) || lines[i].startsWith(QLatin1String("a=fmtp:"))
            || lines[i].startsWith(QLatin1String("a=rtcp-fb:")))
            at = i + 1;
    }
    for (int i = 0; i < added.size(); ++i)
        lines.insert(at + i, added[i]);
    return joinLines(lines);
}

// Reads the session part and the section apart, then lets the section's value win for each
// attribute on its own. A session ptime of 30 with a section maxptime of 20 gives {30, 20}. 0
// means not stated; without the section only the session values count.
PacketTimes packetTimes(const QString& text, const QString& kind)
{
    const QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, kind);
    PacketTimes session;
    PacketTimes media;
    auto read = [](const QString& line, PacketTimes& into) {
        for (auto [name, field] : {std::pair{QLatin1String("a=ptime:"), &PacketTimes::ptime},
                                   std::pair{QLatin1String("a=maxptime:"), &PacketTimes::maxptime}}) {
            if (!line.startsWith(name))
                continue;
            // Whole milliseconds; a fraction ("20.5") counts by its whole part.
            bool ok = false;
            const double ms = QStringView(line).mid(name.size()).trimmed().toDouble(&ok);
            // Zero, negative, unreadable and absurdly large values count as not stated, and the
            // bound keeps the conversion to int in range.
            if (ok && ms >= 1 && ms < 10000)
                into.*field = int(ms);
        }
    };
    for (int i = 0; i < lines.size() && !lines[i].startsWith(QLatin1String("m=")); ++i)
        read(lines[i], session);
    for (int i = first + 1; first >= 0 && i < last; ++i)
        read(lines[i], media);
    return {media.ptime ? media.ptime : session.ptime, media.maxptime ? media.maxptime : session.maxptime};
}

// Goes by the table entry for the name, not by the `packetMs` of the spec passed in; a name the
// table lacks gets 20.
int defaultPacketMs(const CodecSpec& codec)
{
    const auto known = codecSpec(codec.name);
    return known ? known->packetMs : 20;
}

int sendPacketMs(const CodecSpec& codec, const QString& remote)
{
    const PacketTimes asked = packetTimes(remote, QStringLiteral("audio"));
    if (codec.name == QLatin1String("opus")) {
        // A ptime is the far side's wish, a maxptime its limit: either below 40 is honoured
        // with the largest frame that fits, never less than 10 ms.
        int limit = 40;
        if (asked.ptime > 0)
            limit = qMin(limit, asked.ptime);
        if (asked.maxptime > 0)
            limit = qMin(limit, asked.maxptime);
        // Only 10, 20 and 40 are used for Opus. A ptime of 30 gives 20, a maxptime of 60 leaves
        // 40, and a ptime of 5 gives 10.
        return limit >= 40 ? 40 : limit >= 20 ? 20 : 10;
    }
    int ms = asked.ptime > 0 ? asked.ptime : defaultPacketMs(codec);
    if (asked.maxptime > 0)
        ms = qMin(ms, asked.maxptime);
    // Rounded down to whole 10 ms steps, then held between 10 and 60: 25 gives 20, 100 gives 60. A
    // ptime of 20 with a maxptime of 15 gives 10.
    return qBound(10, ms / 10 * 10, 60);
}

// Replaces the section's first ptime line, or adds one. A ptime in the session part stays, as the
// section's own value takes precedence over it.
QString withPacketTime(const QString& text, int ms)
{
    QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, QStringLiteral("audio"));
    if (first < 0 || !active(lines, first, last))
        return text;
    const QString attribute = QStringLiteral("a=ptime:%1").arg(ms);
    int at = last;
    for (int i = first + 1; i < last; ++i) {
        if (lines[i].startsWith(QLatin1String("a=ptime:"))) {
            lines[i] = attribute;
            return joinLines(lines);
        }
        // After the formats' own attributes, where SDP writers usually put it.
        if (lines[i].startsWith(QLatin1String("a=rtpmap:")) || lines[i].startsWith(QLatin1String("a=fmtp:"))
            || lines[i].startsWith(QLatin1String("a=rtcp-fb:")))
            at = i + 1;
    }
    lines.insert(at, attribute);
    return joinLines(lines);
}

// Changes the section's first direction line, or adds one at its end if it has none. A
// session-wide direction is left alone, because the line in the section overrides it for this kind
// only.
QString withDirection(const QString& text, const QString& kind, MediaDirection d)
{
    QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, kind);
    if (first < 0 || !active(lines, first, last))
        return text;
    const QString attribute = QStringLiteral("a=") + directionName(d);
    for (int i = first + 1; i < last; ++i) {
        // Attributes are told apart by whether directionFromName() knows the word after "a=", so
        // the other a= lines pass by.
        if (lines[i].startsWith(QLatin1String("a=")) && directionFromName(QStringView(lines[i]).mid(2))) {
            lines[i] = attribute;
            return joinLines(lines);
        }
    }
    lines.insert(last, attribute);
    return joinLines(lines);
}

// A section that already names an SSRC is left as it is, so applying this twice adds nothing. An
// `ssrc` of 0 or an empty `cname` also leaves the text alone.
QString withSsrc(const QString& text, const QString& kind, quint32 ssrc, const QString& cname)
{
    QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, kind);
    if (first < 0 || !active(lines, first, last) || ssrc == 0 || cname.isEmpty())
        return text;
    for (int i = first + 1; i < last; ++i) {
        if (lines[i].startsWith(QLatin1String("a=ssrc:")))
            return text;
    }
    lines.insert(last, QStringLiteral("a=ssrc:%1 cname:%2").arg(ssrc).arg(cname));
    return joinLines(lines);
}

// Turns a section down by setting its port to 0. The section itself stays, because offer and
// answer match their m-sections by position and removing one would shift those after it.
QString withRejected(const QString& text, const QString& kind)
{
    QStringList lines = splitLines(text);
    const auto [first, last] = section(lines, kind);
    Q_UNUSED(last);
    if (first >= 0) {
        QStringList m = lines[first].split(QLatin1Char(' '));
        if (m.size() > 1)
            m[1] = QStringLiteral("0");
        lines[first] = m.join(QLatin1Char(' '));
    }
    // o=<user> <session id> <version> ...
    for (QString& line : lines) {
        if (!line.startsWith(QLatin1String("o=")))
            continue;
        QStringList o = line.split(QLatin1Char(' '));
        if (o.size() > 2)
            o[2] = QString::number(o[2].toULongLong() + 1);
        line = o.join(QLatin1Char(' '));
        break;
    }
    return joinLines(lines);
}

// Writes a real address and port into each m-section with a non-zero port, for a far side that
// does not use ICE and sends to the c= and m= lines. They come from the section's best UDP
// candidate; a section without candidates first takes over those of the same kind from `previous`.
QString withDefaultCandidates(const QString& text, const QString& previous)
{
    QStringList lines = splitLines(text);
    const QStringList before = splitLines(previous);
    // The candidate lines of the first m-section of `kind` in the previous SDP.
    auto previousCandidates = [&](const QString& kind) {
        QStringList out;
        const auto [first, last] = section(before, kind);
        for (int i = first + 1; first >= 0 && i < last; ++i) {
            if (before[i].startsWith(QLatin1String("a=candidate:")) || before[i] == QLatin1String("a=end-of-candidates"))
                out << before[i];
        }
        return out;
    };
    // A relay is the address most likely to be reached from anywhere, then the reflexive ones;
    // host and unknown types come last.
    auto rank = [](const QString& type) {
        if (type == QLatin1String("relay"))
            return 3;
        if (type == QLatin1String("srflx") || type == QLatin1String("prflx"))
            return 2;
        return 1;
    };
    int start = -1;
    auto apply = [&](int first, int last) {
        if (first < 0)
            return;
        QStringList m = lines[first].split(QLatin1Char(' '));
        if (m.size() < 2 || m[1] == QLatin1String("0"))
            return;
        bool hasCandidates = false;
        for (int i = first + 1; i < last && !hasCandidates; ++i)
            hasCandidates = lines[i].startsWith(QLatin1String("a=candidate:"));
        if (!hasCandidates) {
            const QStringList carried = previousCandidates(m[0].mid(2));
            for (int k = 0; k < carried.size(); ++k)
                lines.insert(last + k, carried[k]);
            // The section has grown by the lines carried over, and the searches below must include
            // them.
            last += int(carried.size());
        }
        // a=candidate:<foundation> <component> <transport> <priority> <address> <port> typ <type>
        int best = 0;
        QString address, port;
        for (int i = first + 1; i < last; ++i) {
            if (!lines[i].startsWith(QLatin1String("a=candidate:")))
                continue;
            const QStringList c = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Component 1 is RTP, the one the m-line's port stands for. TCP candidates and lines
            // too short to hold a type are skipped.
            if (c.size() < 8 || c[1] != QLatin1String("1") || c[2].compare(QLatin1String("UDP"), Qt::CaseInsensitive) != 0
                || c[6] != QLatin1String("typ"))
                continue;
            // Strictly greater, so the first of equal rank is kept. With host on port 5000, srflx
            // on 6000 and relay on 7000, the m-line ends up with 7000.
            if (const int r = rank(c[7]); r > best) {
                best = r;
                address = c[4];
                port = c[5];
            }
        }
        // No usable candidate: the port and connection line stay as they were.
        if (!best)
            return;
        m[1] = port;
        lines[first] = m.join(QLatin1Char(' '));
        const QString connection = QStringLiteral("c=IN ") + (address.contains(QLatin1Char(':')) ? QStringLiteral("IP6 ") : QStringLiteral("IP4 ")) + address;
        for (int i = first + 1; i < last; ++i) {
            if (lines[i].startsWith(QLatin1String("c="))) {
                lines[i] = connection;
                return;
            }
        }
        // Right behind the m-line, because SDP wants c= ahead of the section's a= lines.
        lines.insert(first + 1, connection);
    };
    // Each m-line closes the section before it, and the extra step at lines.size() closes the
    // last. The first m-line closes nothing, as `start` is still -1.
    for (int i = 0; i <= lines.size(); ++i) {
        if (i == lines.size() || lines[i].startsWith(QLatin1String("m="))) {
            const int before = lines.size();
            apply(start, i);
            // Moves `i` on by the lines added, carried candidates included, so it points at the
            // same m-line again. Without this, `start` would fall inside the section just handled.
            i += lines.size() - before;  // a connection line may have been added
            start = i;
        }
    }
    return joinLines(lines);
}

// Looks in the session part and the first m-section only. The section's value wins; the session's
// is returned when the section has none, and an empty string when neither does. `name` comes
// without "a=" and the colon.
QString transportAttribute(const QString& text, const QString& name)
{
    const QString prefix = QStringLiteral("a=") + name + QLatin1Char(':');
    QString session;
    bool inSection = false;
    for (const QString& line : splitLines(text)) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inSection)
                break;
            inSection = true;
        } else if (line.startsWith(prefix)) {
            if (inSection)
                return line.mid(prefix.size()).trimmed();
            if (session.isEmpty())
                session = line.mid(prefix.size()).trimmed();
        }
    }
    return session;
}

// Sets the role on each setup line, in the session part and in the sections alike. A text without
// such a line does not gain one.
QString withDtlsSetup(const QString& text, const QString& role)
{
    QStringList lines = splitLines(text);
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("a=setup:")))
            line = QStringLiteral("a=setup:") + role;
    }
    return joinLines(lines);
}

// One entry per m-section, in order, with an empty one where a section has no mid. The list's
// length is therefore the number of sections, which keepsSections() counts on.
QStringList sectionMids(const QString& text)
{
    QStringList mids;
    for (const QString& line : splitLines(text)) {
        if (line.startsWith(QLatin1String("m=")))
            mids << QString();
        else if (!mids.isEmpty() && line.startsWith(QLatin1String("a=mid:")) && mids.last().isEmpty())
            mids.last() = line.mid(6).trimmed();
    }
    return mids;
}

// True when `next` has the old sections first, in the same order and with the same mids; new ones
// may only follow. From mids 0, 1 to 0, 1, 2 is fine; 1, 0 or 0 alone is not. A `before` without
// sections accepts anything.
bool keepsSections(const QString& before, const QString& next)
{
    const QStringList was = sectionMids(before);
    const QStringList now = sectionMids(next);
    return now.size() >= was.size() && now.mid(0, was.size()) == was;
}

} // namespace sdp
} // namespace quorvex::media
