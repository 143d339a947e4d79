/*
 * Builds SDP offers as plain text and checks which can be answered and, for the others, the exact
 * reason given. A helper writes a complete, answerable offer; the rows change its audio line,
 * video line or session part, or use other text. One test body passes each row to
 * sdp::offerRefusal, with an empty string standing for no refusal. Some rows break more than one
 * rule, so the table also fixes which reason comes first.
 */
#include "media/media_offer.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::media;

namespace {

// An offer as a browser-grade WebRTC stack writes it; `audio` and `video` replace its
// m-lines (empty: left out), `extra` goes into the session part.
QString browserOffer(const QString& audio = QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111 0 101"),
              const QString& video = {}, const QString& extra = QStringLiteral("a=fingerprint:sha-256 AB:CD\r\n"))
{
    QString sdp = QStringLiteral("v=0\r\no=- 4611 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0\r\n") + extra;
    // The attributes stay the same whatever m-line is passed: the rtpmap lines for 111, 0 and 101
    // are there even when the m-line lists none of these numbers.
    if (!audio.isEmpty())
        sdp += audio + QStringLiteral("\r\nc=IN IP4 127.0.0.1\r\na=ice-ufrag:u1\r\na=ice-pwd:p1p1p1p1p1p1p1p1p1p1p1\r\n"
                                      "a=mid:0\r\na=rtcp-mux\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:0 PCMU/8000\r\n"
                                      "a=rtpmap:101 telephone-event/48000\r\na=sendrecv\r\n");
    if (!video.isEmpty())
        sdp += video + QStringLiteral("\r\nc=IN IP4 127.0.0.1\r\na=ice-ufrag:u1\r\na=ice-pwd:p1p1p1p1p1p1p1p1p1p1p1\r\n"
                                      "a=mid:1\r\na=rtpmap:96 VP8/90000\r\na=sendrecv\r\n");
    return sdp;
}

} // namespace

class TestMediaOffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What is refused before the call rings, and why; "" where the offer can be answered.
    void offersWeCannotAnswer_data()
    {
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<QString>("refusal");
        const QString video = QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF 96");
        QTest::newRow("browser audio") << browserOffer() << QString();
        QTest::newRow("audio and video") << browserOffer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111 0 101"), video) << QString();
        // The session part is empty here, so the fingerprint put in after a=mid:0 is the sole one
        // and must be found in the audio section.
        QTest::newRow("fingerprint in the section")
            << browserOffer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111"), {}, {})
                   .replace(QStringLiteral("a=mid:0"), QStringLiteral("a=mid:0\r\na=fingerprint:sha-256 AB:CD"))
            << QString();
        QTest::newRow("PCMU only") << browserOffer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 0")) << QString();
        QTest::newRow("video only") << browserOffer({}, video) << QStringLiteral("the offer has no audio");
        QTest::newRow("audio turned off") << browserOffer(QStringLiteral("m=audio 0 UDP/TLS/RTP/SAVPF 111"), video)
                                          << QStringLiteral("the offer has no audio");
        // This offer lacks a fingerprint as well, yet the profile is the reason given, so the
        // profile has to come first.
        QTest::newRow("plain RTP") << browserOffer(QStringLiteral("m=audio 49170 RTP/AVP 0 8"), {}, {})
                                   << QStringLiteral("the offer's audio is not DTLS-SRTP: RTP/AVP");
        QTest::newRow("SDES-SRTP") << browserOffer(QStringLiteral("m=audio 49170 RTP/SAVP 0"))
                                   << QStringLiteral("the offer's audio is not DTLS-SRTP: RTP/SAVP");
        QTest::newRow("no fingerprint") << browserOffer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111"), {}, {})
                                        << QStringLiteral("the offer has no DTLS fingerprint");
        // The ufrag goes and the password stays: half of the credentials counts as none.
        QTest::newRow("no ICE") << QString(browserOffer()).remove(QStringLiteral("a=ice-ufrag:u1\r\n"))
                                << QStringLiteral("the offer has no ICE credentials");
        // The opus and PCMU rtpmap lines are still there, but the m-line lists just 18, and it is
        // the m-line that decides what is offered.
        QTest::newRow("no codec we send") << browserOffer(QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 18"))
                                          << QStringLiteral("the offer has no audio codec in common");
        QTest::newRow("garbage") << QStringLiteral("hello, this is not a session description\r\n")
                                 << QStringLiteral("the offer is not SDP");
        QTest::newRow("empty") << QString() << QStringLiteral("the offer is not SDP");
        QTest::newRow("starts with NUL") << QString(QChar(0)) + browserOffer() << QStringLiteral("the offer is not SDP text");
        // fromUtf8 turns the two invalid bytes into replacement characters. mid(5) drops the
        // helper's own "v=0" line, five characters with its CRLF, so that the version is not given
        // twice.
        QTest::newRow("not UTF-8") << QString::fromUtf8("v=0\r\ns=\xff\xfe\r\n") + browserOffer().mid(5)
                                   << QStringLiteral("the offer is not SDP text");
    }
    void offersWeCannotAnswer()
    {
        QFETCH(QString, sdp);
        QFETCH(QString, refusal);
        // The variable sdp does not hide the namespace, because a name before :: is looked up
        // among namespaces and types.
        QCOMPARE(sdp::offerRefusal(sdp).value_or(QString()), refusal);
    }
};

QUORVEX_TEST_MAIN(TestMediaOffer)
#include "tst_media_offer.moc"
