/*
 * Turns a webrtcbin statistics reply, a structure of nested structures, into reports with browser
 * names plus a short summary of codec, loss, jitter, round trip and bitrates. The mapper first
 * reads the reports, then drops inbound sources that never received anything, then fills in
 * missing codec and kind fields, and last reads the summary from the result. That order matters,
 * because the summary picks audio reports by the kind and loss values the filling step may have
 * added. Byte totals and a clock are kept between calls, so each bitrate is an average since the
 * previous mapped reply.
 */
#include "media/media_stats.h"

#include <QMap>
#include <QPair>

#include <gst/webrtc/webrtc.h>

namespace quorvex::media {

namespace {

// Later steps compare these exact strings and also match the "-rtp" ending, so a changed spelling
// would silently drop reports from the summary. A type outside the list still yields a report,
// named "unknown".
QString statsTypeName(GstWebRTCStatsType type)
{
    switch (type) {
    case GST_WEBRTC_STATS_CODEC:
        return QStringLiteral("codec");
    case GST_WEBRTC_STATS_INBOUND_RTP:
        return QStringLiteral("inbound-rtp");
    case GST_WEBRTC_STATS_OUTBOUND_RTP:
        return QStringLiteral("outbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP:
        return QStringLiteral("remote-inbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP:
        return QStringLiteral("remote-outbound-rtp");
    case GST_WEBRTC_STATS_CSRC:
        return QStringLiteral("csrc");
    case GST_WEBRTC_STATS_PEER_CONNECTION:
        return QStringLiteral("peer-connection");
    case GST_WEBRTC_STATS_DATA_CHANNEL:
        return QStringLiteral("data-channel");
    case GST_WEBRTC_STATS_STREAM:
        return QStringLiteral("stream");
    case GST_WEBRTC_STATS_TRANSPORT:
        return QStringLiteral("transport");
    case GST_WEBRTC_STATS_CANDIDATE_PAIR:
        return QStringLiteral("candidate-pair");
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE:
        return QStringLiteral("local-candidate");
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE:
        return QStringLiteral("remote-candidate");
    case GST_WEBRTC_STATS_CERTIFICATE:
        return QStringLiteral("certificate");
    }
    return QStringLiteral("unknown");
}

// "packets-received" -> "packetsReceived".
QString camelName(const char* field)
{
    QString out;
    bool upper = false;
    for (const char* p = field; *p; ++p) {
        // A separator is dropped and only marks the next character, so a run of them counts as one
        // and a trailing one vanishes.
        if (*p == '-' || *p == '_') {
            upper = true;
            continue;
        }
        out += upper ? QChar::fromLatin1(*p).toUpper() : QChar::fromLatin1(*p);
        upper = false;
    }
    return out;
}

// Switches on the fundamental type, so derived types are read as their base. Enums reach the check
// after the switch and are stored as their number. Anything else gives an invalid variant, which
// readReports leaves out.
QVariant gvalueToVariant(const GValue* v)
{
    switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(v))) {
    case G_TYPE_BOOLEAN:
        return bool(g_value_get_boolean(v));
    case G_TYPE_INT:
        return g_value_get_int(v);
    case G_TYPE_UINT:
        return g_value_get_uint(v);
    case G_TYPE_INT64:
        // The cast picks one QVariant constructor where gint64 is a plain long, which would be
        // ambiguous.
        return qint64(g_value_get_int64(v));
    case G_TYPE_UINT64:
        return quint64(g_value_get_uint64(v));
    case G_TYPE_DOUBLE:
        return g_value_get_double(v);
    case G_TYPE_FLOAT:
        return double(g_value_get_float(v));
    case G_TYPE_STRING:
        return QString::fromUtf8(g_value_get_string(v));
    default:
        break;
    }
    if (G_VALUE_HOLDS_ENUM(v))
        return g_value_get_enum(v);
    return {};
}

// One report per stats structure of the reply, under the browser's names.
QList<StatsReport> readReports(const GstStructure* reply)
{
    QList<StatsReport> out;
    // The callback is a plain C function pointer and cannot capture, so the list travels through
    // the user data. Returning TRUE for skipped entries keeps the walk going; FALSE would end it
    // and lose the remaining reports.
    gst_structure_foreach(
        reply,
        [](GQuark, const GValue* value, gpointer data) -> gboolean {
            if (!GST_VALUE_HOLDS_STRUCTURE(value))
                return TRUE;
            const GstStructure* s = gst_value_get_structure(value);
            GstWebRTCStatsType type{};
            if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
                return TRUE;
            StatsReport r;
            r.type = statsTypeName(type);
            r.id = QString::fromUtf8(gst_structure_get_string(s, "id"));
            const int n = gst_structure_n_fields(s);
            for (int i = 0; i < n; ++i) {
                const char* field = gst_structure_nth_field_name(s, i);
                const GValue* v = gst_structure_get_value(s, field);
                if (GST_VALUE_HOLDS_STRUCTURE(v) && g_str_equal(field, "gst-rtpsource-stats")) {
                    // Loss counted by the RTP source when the SDP carried no ssrc lines.
                    const GstStructure* src = gst_value_get_structure(v);
                    // Signed, since RTP loss counts go negative when duplicates arrive; fillIn
                    // clamps the value when it uses it as a fallback.
                    gint lost = 0;
                    if (gst_structure_get_int(src, "packets-lost", &lost))
                        r.values.insert(QStringLiteral("rtpSourcePacketsLost"), lost);
                    continue;
                }
                const QVariant q = gvalueToVariant(v);
                // The type already sits in r.type, while the id is kept both in r.id and among the
                // values.
                if (q.isValid() && !g_str_equal(field, "type"))
                    r.values.insert(camelName(field), q);
            }
            static_cast<QList<StatsReport>*>(data)->append(r);
            return TRUE;
        },
        &out);
    return out;
}

// A far side may send RTCP under an SSRC before (or without) sending RTP under it, and
// webrtcbin reports that source as an inbound stream that never received a packet; a
// monitor reading the last inbound report would see an empty stream. Such a stream
// does not exist yet, as in a browser: its reports go.
void dropSilentSources(QList<StatsReport>& reports)
{
    // Ids are collected before anything is removed, because a related remote report may stand
    // ahead of its inbound one. Both counters must be present and zero; a report lacking either
    // one stays.
    QStringList silent;
    for (const auto& r : reports) {
        const QVariant packets = r.values.value(QStringLiteral("packetsReceived"));
        const QVariant bytes = r.values.value(QStringLiteral("bytesReceived"));
        if (r.type == QLatin1String("inbound-rtp") && packets.isValid() && bytes.isValid() && packets.toLongLong() == 0
            && bytes.toLongLong() == 0)
            silent << r.id;
    }
    if (silent.isEmpty())
        return;
    reports.removeIf([&](const StatsReport& r) {
        return silent.contains(r.id)
            || (r.type == QLatin1String("remote-outbound-rtp")
                && silent.contains(r.values.value(QStringLiteral("localId")).toString()));
    });
}

// webrtcbin's codec reports of the receiving side are bare, and RTP reports may lack
// their kind: both are filled in from the SDP and the codec being sent.
void fillIn(QList<StatsReport>& reports, const QString& remoteSdp, const std::optional<sdp::CodecSpec>& sending)
{
    // Maps payload type to kind and format from the remote SDP. Video is inserted last, so it wins
    // if both kinds use the same number.
    QMap<int, QPair<QString, sdp::Format>> byType;
    for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
        for (const auto& f : sdp::formats(remoteSdp, kind))
            byType.insert(f.payloadType, {kind, f});
    }
    // Lets a bare codec report be recognised through the RTP reports that point to it and do state
    // their kind.
    QMap<QString, QString> kindByCodec;
    for (const auto& r : reports) {
        const QString kind = r.values.value(QStringLiteral("kind")).toString();
        if (r.type.endsWith(QLatin1String("-rtp")) && !kind.isEmpty())
            kindByCodec.insert(r.values.value(QStringLiteral("codecId")).toString(), kind);
    }
    for (auto& r : reports) {
        if (r.type != QLatin1String("codec") || r.values.contains(QStringLiteral("mimeType")))
            continue;
        // The payload type in the remote SDP decides first. Failing that, the kind of the
        // referring RTP report does: audio takes the codec being sent, video takes VP8 with its
        // 90000 Hz RTP clock.
        const int pt = r.values.value(QStringLiteral("payloadType"), -1).toInt();
        if (byType.contains(pt)) {
            const auto& [kind, f] = byType.value(pt);
            r.values.insert(QStringLiteral("mimeType"), kind + QLatin1Char('/') + f.encoding);
            r.values.insert(QStringLiteral("clockRate"), f.clockRate);
        } else if (kindByCodec.value(r.id) == QLatin1String("audio") && sending) {
            r.values.insert(QStringLiteral("mimeType"), QStringLiteral("audio/") + sending->encoding);
            r.values.insert(QStringLiteral("clockRate"), sending->clockRate);
            r.values.insert(QStringLiteral("payloadType"), sending->payloadType);
        } else if (kindByCodec.value(r.id) == QLatin1String("video")) {
            r.values.insert(QStringLiteral("mimeType"), QStringLiteral("video/VP8"));
            r.values.insert(QStringLiteral("clockRate"), 90000);
        }
    }
    // Runs after the MIME types are filled in, so "audio/OPUS" gives "audio" for that codec id. A
    // codec still without a MIME type stores an empty kind, which the next loop ignores.
    for (const auto& r : reports) {
        if (r.type == QLatin1String("codec"))
            kindByCodec.insert(r.id, r.values.value(QStringLiteral("mimeType")).toString().section(QLatin1Char('/'), 0, 0).toLower());
    }
    for (auto& r : reports) {
        if (r.type.endsWith(QLatin1String("-rtp")) && !r.values.contains(QStringLiteral("kind"))) {
            const QString kind = kindByCodec.value(r.values.value(QStringLiteral("codecId")).toString());
            if (!kind.isEmpty())
                r.values.insert(QStringLiteral("kind"), kind);
        }
        // A loss count reported directly wins. Otherwise the RTP source's count is used, with a
        // missing or negative one becoming 0, so -3 is shown as 0.
        if (r.type == QLatin1String("inbound-rtp") && !r.values.contains(QStringLiteral("packetsLost")))
            r.values.insert(QStringLiteral("packetsLost"),
                            qMax(0, r.values.value(QStringLiteral("rtpSourcePacketsLost")).toInt()));
    }
}

} // namespace

MediaStats MediaStatsMapper::map(const GstStructure* reply, const QString& remoteSdp,
                                 const std::optional<sdp::CodecSpec>& sending)
{
    MediaStats out;
    // A null reply leaves the stored totals and clock alone, so the next bitrate simply covers a
    // longer interval.
    if (!reply)
        return out;
    out.reports = readReports(reply);
    dropSilentSources(out.reports);
    fillIn(out.reports, remoteSdp, sending);

    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    QString codecId;
    // Bytes are summed over audio and video, but packets, loss, jitter and codec come from the
    // last inbound audio report. Jitter and round trip arrive in seconds: 0.02 becomes 20 ms.
    for (const auto& r : std::as_const(out.reports)) {
        const bool audio = r.values.value(QStringLiteral("kind")).toString() == QLatin1String("audio");
        if (r.type == QLatin1String("inbound-rtp")) {
            bytesIn += r.values.value(QStringLiteral("bytesReceived")).toLongLong();
            if (audio) {
                out.summary.packetsReceived = r.values.value(QStringLiteral("packetsReceived")).toLongLong();
                out.summary.packetsLost = r.values.value(QStringLiteral("packetsLost")).toLongLong();
                out.summary.jitterMs = r.values.value(QStringLiteral("jitter")).toDouble() * 1000.0;
                codecId = r.values.value(QStringLiteral("codecId")).toString();
            }
        } else if (r.type == QLatin1String("outbound-rtp")) {
            bytesOut += r.values.value(QStringLiteral("bytesSent")).toLongLong();
        } else if (r.type == QLatin1String("remote-inbound-rtp") && audio) {
            const double rtt = r.values.value(QStringLiteral("roundTripTime")).toDouble();
            // A zero or absent round trip means no measurement yet, so the summary keeps its
            // initial value.
            if (rtt > 0)
                out.summary.roundTripMs = rtt * 1000.0;
        }
    }
    // Needs its own pass, since a codec report may come before the inbound report that names it.
    // "audio/opus" at 48000 becomes "OPUS 48kHz".
    for (const auto& r : std::as_const(out.reports)) {
        if (r.type == QLatin1String("codec") && r.id == codecId) {
            const QString mime = r.values.value(QStringLiteral("mimeType")).toString();
            const int rate = r.values.value(QStringLiteral("clockRate")).toInt();
            out.summary.codec = mime.section(QLatin1Char('/'), -1).toUpper();
            if (rate >= 1000)
                out.summary.codec += QStringLiteral(" %1kHz").arg(qRound(rate / 1000.0));
        }
    }
    // Without an earlier sample there is nothing to compare with, so the first call leaves the
    // bitrates unset.
    if (m_clock.isValid() && m_lastBytesIn >= 0) {
        const double seconds = m_clock.elapsed() / 1000.0;
        // Elapsed time is in whole milliseconds, so two quick calls can give 0, which must not be
        // divided by.
        if (seconds > 0) {
            // 20000 more bytes over 2 seconds is 160 kilobits, or 80 kbps. The total can shrink
            // when a stream leaves the reply, hence the floor at 0.
            out.summary.inboundKbps = qMax<qint64>(0, bytesIn - m_lastBytesIn) * 8 / 1000.0 / seconds;
            out.summary.outboundKbps = qMax<qint64>(0, bytesOut - m_lastBytesOut) * 8 / 1000.0 / seconds;
        }
    }
    // Clock and totals must move together, or the next difference would be divided by the wrong
    // interval.
    m_clock.restart();
    m_lastBytesIn = bytesIn;
    m_lastBytesOut = bytesOut;
    return out;
}

} // namespace quorvex::media
