/*
 * Turns the statistics of a running call into quality samples at a steady interval. On each timer
 * tick the monitor awaits measure, which reads both session descriptions and then the statistics,
 * lets RoundTripSettling blank early round-trip values, and has sampleFromStats reduce the reports
 * to one sample for the callback. A generation counter raised by stop, and so by start too, marks
 * ticks that began for an earlier call, whose samples are dropped. A reading that cannot be made
 * yields no sample instead of an error.
 */
#include "services/call_quality_monitor.h"

#include "config/timing.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace CallQuality {

namespace {

// Statistics are read through their text, so a number and the same number sent as a string parse
// alike. Nothing is returned when pick finds none of the keys.
std::optional<QString> textOf(const Json& values, std::initializer_list<std::string_view> keys)
{
    const Json* v = json::pick(values, keys);
    if (!v)
        return std::nullopt;
    return json::textForm(*v).trimmed();
}

// The whole text must be an integer: an empty text or "12.5" gives nothing, and the packet
// counters then stay as they were.
std::optional<qint64> intOf(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> doubleOf(const Json& values, std::string_view key)
{
    const std::optional<QString> text = textOf(values, {key});
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A report that names no kind is not audio, which keeps video and unlabelled streams out of the
// figures.
bool isAudio(const Json& values) { return textOf(values, {"kind", "mediaType"}).value_or(QString()) == u"audio"; }

} // namespace

QString computeDtlsSas(const QString& localFingerprint, const QString& remoteFingerprint)
{
    const QString a = localFingerprint.trimmed().toUpper();
    const QString b = remoteFingerprint.trimmed().toUpper();
    if (a.isEmpty() && b.isEmpty())
        return QString();
    QStringList both{a, b};
    // Each end holds the two fingerprints the other way round; sorting gives both the same text to
    // hash, and so the same code.
    std::sort(both.begin(), both.end());
    const QString joined = both.join(u'|');

    quint32 hash = 0x811C9DC5u; // FNV-1a offset basis
    for (QChar c : joined) {
        hash = (hash ^ quint32(c.unicode())) & kSasMask;
        hash = (hash * 0x01000193u) & kSasMask; // FNV prime
    }
    QString code;
    // Four groups of five bits, lowest first, index the alphabet, which must therefore hold 32
    // characters. With low bits 0x12345 the indexes are 5, 26, 8 and 2, written as two pairs with
    // a hyphen between.
    for (int group = 0; group < 4; ++group) {
        if (group == 2)
            code += u'-';
        code += kSasAlphabet.at(int((hash >> (5 * group)) & 0x1F));
    }
    return code;
}

QString extractSdpFingerprint(const QString& sdp)
{
    if (sdp.isEmpty())
        return QString();
    // Hash names are case-insensitive (RFC 8122): "SHA-256" counts as "sha-256".
    static const QRegularExpression pattern(QStringLiteral("a=fingerprint:(?:sha-256|sha-512|sha-1)\\s+([0-9A-Fa-f:]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only the first matching line counts. From "a=fingerprint:sha-256 ab:cd" the result is
    // "AB:CD", without the hash name.
    const QRegularExpressionMatch match = pattern.match(sdp);
    if (!match.hasMatch())
        return QString();
    return match.captured(1).toUpper();
}

std::optional<CallQualitySample> sampleFromStats(const QList<MediaStatsReport>& reports,
                                                 const QString& localFingerprint, const QString& remoteFingerprint)
{
    QList<std::pair<QString, QString>> codecTexts; // report id -> codec text, first kept first
    QString codecId;
    qint64 packetsReceived = 0;
    qint64 packetsLost = 0;
    double jitterMs = 0;
    double rttMs = 0;
    QString cipher = kDefaultCipher;

    for (const MediaStatsReport& report : reports) {
        const Json& values = report.values;
        if (report.type == u"codec") {
            const QString mime = textOf(values, {"mimeType"}).value_or(QString()).toLower();
            if (!mime.startsWith(u"audio/"))
                continue;
            QString name = mime.mid(mime.lastIndexOf(u'/') + 1).toUpper();
            const std::optional<qint64> rate = intOf(textOf(values, {"clockRate"}).value_or(QString()));
            // Hertz become rounded kilohertz: audio/opus at 48000 reads "OPUS 48kHz", and 44100
            // would read 44kHz. An unreadable rate or one below 1000 adds nothing.
            if (rate && *rate >= 1000)
                name += u' ' + QString::number(qRound64(double(*rate) / 1000.0)) + QStringLiteral("kHz");
            const auto it = std::find_if(codecTexts.begin(), codecTexts.end(),
                                         [&](const auto& entry) { return entry.first == report.id; });
            if (it != codecTexts.end())
                it->second = name;
            else
                codecTexts.append({report.id, name});
        } else if (report.type == u"transport") {
            const QString srtpCipher = textOf(values, {"srtpCipher"}).value_or(QString());
            if (!srtpCipher.isEmpty())
                cipher = srtpCipher;
        } else if (report.type == u"candidate-pair") {
            if (textOf(values, {"nominated"}).value_or(QString()) != u"true")
                continue;
            // Times arrive in seconds: 0.045 becomes 45 ms. This branch and remote-inbound-rtp
            // both set rttMs, so the later usable report wins. Zero is ignored, which is how a
            // value blanked by RoundTripSettling leaves this reading in place.
            const std::optional<double> rtt = doubleOf(values, "currentRoundTripTime");
            if (rtt && *rtt > 0)
                rttMs = *rtt * 1000.0;
        } else if (report.type == u"remote-inbound-rtp") {
            if (!isAudio(values))
                continue;
            const std::optional<double> rtt = doubleOf(values, "roundTripTime");
            if (rtt && *rtt > 0)
                rttMs = *rtt * 1000.0;
        } else if (report.type == u"inbound-rtp") {
            if (!isAudio(values))
                continue;
            const std::optional<double> jitter = doubleOf(values, "jitter");
            if (jitter && *jitter >= 0)
                jitterMs = *jitter * 1000.0;
            // A missing count is read as 0, but an unreadable one keeps the earlier value.
            if (const auto lost = intOf(textOf(values, {"packetsLost"}).value_or(QStringLiteral("0"))))
                packetsLost = *lost;
            if (const auto received = intOf(textOf(values, {"packetsReceived"}).value_or(QStringLiteral("0"))))
                packetsReceived = *received;
            const QString id = textOf(values, {"codecId"}).value_or(QString());
            if (!id.isEmpty())
                codecId = id;
        }
    }

    // Resolved after the loop because a codec report may come later than the stream that refers to
    // it. If the id matches nothing, the first audio codec listed is used.
    QString codec = kDefaultCodec;
    const auto byId = std::find_if(codecTexts.cbegin(), codecTexts.cend(),
                                   [&](const auto& entry) { return entry.first == codecId; });
    if (!codecId.isEmpty() && byId != codecTexts.cend())
        codec = byId->second;
    else if (!codecTexts.isEmpty())
        codec = codecTexts.first().second;

    const qint64 packets = packetsReceived + packetsLost;
    // With neither packets nor a round trip there is nothing to report yet; packets alone go on
    // with 24 ms as the round trip.
    if (packets <= 0 && rttMs <= 0)
        return std::nullopt;
    if (rttMs <= 0)
        rttMs = 24.0;
    double lossPct = 0;
    // 950 received and 50 lost give 5 percent. RTP allows a negative lost count when duplicates
    // arrive, hence the clamp at 0.
    if (packets >= 1)
        lossPct = std::clamp(double(packetsLost) / double(packets) * 100.0, 0.0, 100.0);
    return CallQualitySample::fromStats(codec, kTransport, cipher, localFingerprint, remoteFingerprint,
                                        computeDtlsSas(localFingerprint, remoteFingerprint), jitterMs, lossPct, rttMs);
}

void RoundTripSettling::apply(QList<MediaStatsReport>& reports)
{
    for (MediaStatsReport& report : reports) {
        if (report.type != u"remote-inbound-rtp" || !isAudio(report.values))
            continue;
        const std::optional<double> rtt = doubleOf(report.values, "roundTripTime");
        if (!rtt || !(*rtt > 0))
            continue;
        // Readings are held back until one differs from the first: 0.12, 0.12, 0.05 pass on as 0,
        // 0, 0.05. Once settled, later values go through unchanged, even 0.12 again.
        if (!m_first)
            m_first = *rtt;
        else if (*rtt != *m_first)
            m_settled = true;
        if (!m_settled)
            report.values["roundTripTime"] = 0;
    }
}

// A null settling leaves the readings untouched. It is a raw pointer used after three awaits, so
// the caller must keep the object alive until the task ends, as tick does with its shared_ptr.
QCoro::Task<std::optional<CallQualitySample>> measure(std::shared_ptr<CallMediaStats> media,
                                                      RoundTripSettling* settling)
{
    if (!media || !media->hasPeerConnection())
        co_return std::nullopt;
    const std::optional<QString> localSdp = co_await media->localDescription();
    if (!localSdp)
        co_return std::nullopt;
    const std::optional<QString> remoteSdp = co_await media->remoteDescription();
    if (!remoteSdp)
        co_return std::nullopt;
    std::optional<QList<MediaStatsReport>> reports = co_await media->statistics();
    if (!reports)
        co_return std::nullopt;
    if (settling)
        settling->apply(*reports);
    co_return sampleFromStats(*reports, extractSdpFingerprint(*localSdp), extractSdpFingerprint(*remoteSdp));
}

} // namespace CallQuality

CallQualityMonitor::CallQualityMonitor(SampleCallback onSample, QObject* parent)
    : QObject(parent), m_onSample(std::move(onSample))
{
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void CallQualityMonitor::start(std::shared_ptr<CallMediaStats> media)
{
    // Stopping first raises the generation, so a tick still waiting on the previous call cannot
    // deliver into this one. The first sample comes one interval after the start, not at once.
    stop();
    m_media = std::move(media);
    m_settling = std::make_shared<CallQuality::RoundTripSettling>();
    m_timer.start(Timing::of(Delay::QualitySampling));
}

void CallQualityMonitor::stop()
{
    m_timer.stop();
    m_media.reset();
    ++m_generation;
}

QCoro::Task<void> CallQualityMonitor::tick()
{
    QPointer<CallQualityMonitor> self(this);
    // Copied before the await, because start or stop may replace these members while the
    // measurement runs.
    const quint64 generation = m_generation;
    std::shared_ptr<CallMediaStats> media = m_media;
    // Held by this tick: a restart for another call gives the monitor a new one.
    std::shared_ptr<CallQuality::RoundTripSettling> settling = m_settling;
    std::optional<CallQualitySample> sample;
    try {
        std::optional<CallQualitySample> measured = co_await CallQuality::measure(media, settling.get());
        sample = std::move(measured);
    } catch (...) {
        co_return; // a failed reading gives no sample; the next tick tries again
    }
    // self is tested first, since reading m_generation through it needs a living object.
    if (!self || self->m_generation != generation || !sample)
        co_return;
    if (m_onSample)
        m_onSample(*sample);
}

} // namespace quorvex
