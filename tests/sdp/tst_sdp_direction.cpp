/*
 * Checks the SDP direction helpers: reading the direction of a media section, spotting a null
 * connection address, and turning directions into names and back. Also checks how two directions
 * combine and how one looks from the far side. The readers are fed small SDP texts built from a
 * shared session head plus the lines a row is about, and the answer is compared as plain text or a
 * flag. The tests share no state, so they can run in any order.
 */
#include "sdp/sdp_direction.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

namespace {

// "none" when the SDP has no section of that kind.
QString readDirection(const QString& sdp, const QString& kind)
{
    // The optional is empty only for a missing section; a section without an attribute still
    // answers sendrecv, so the two cases stay apart.
    const auto d = sdpDirection(sdp, kind);
    return d ? directionName(*d) : QStringLiteral("none");
}

// Ends with a line break, so a row can append a session attribute or a media line directly.
const QString kHead = QStringLiteral("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");

} // namespace

class TestSdpDirection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesRoundTrip()
    {
        for (MediaDirection d : {MediaDirection::SendRecv, MediaDirection::SendOnly, MediaDirection::RecvOnly,
                                 MediaDirection::Inactive})
            QCOMPARE(directionFromName(directionName(d)), std::optional<MediaDirection>(d));
        // Names match whole and in lower case: a known name with a tail, or in capitals, gives no
        // value.
        QVERIFY(!directionFromName(u"sendrecvx"));
        QVERIFY(!directionFromName(u"SENDONLY"));
    }

    void sectionDirection_data()
    {
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("direction");
        const QString audio = QStringLiteral("m=audio 9 RTP/AVP 0\r\n");
        const QString video = QStringLiteral("m=video 9 RTP/AVP 96\r\n");
        QTest::newRow("own attribute") << kHead + audio + "a=sendonly\r\n" << "audio" << "sendonly";
        QTest::newRow("session level") << kHead + "a=inactive\r\n" + audio << "audio" << "inactive";
        // The section's own attribute beats the session's: sendonly above, recvonly inside, so
        // recvonly.
        QTest::newRow("own over session") << kHead + "a=sendonly\r\n" + audio + "a=recvonly\r\n" << "audio" << "recvonly";
        QTest::newRow("neither") << kHead + audio << "audio" << "sendrecv";
        // The sendonly belongs to the audio section, so video falls back to sendrecv.
        QTest::newRow("another section's is not ours") << kHead + audio + "a=sendonly\r\n" + video << "video" << "sendrecv";
        QTest::newRow("the first of its kind") << kHead + audio + "a=sendonly\r\n" + audio + "a=inactive\r\n" << "audio" << "sendonly";
        QTest::newRow("after another kind") << kHead + video + "a=inactive\r\n" + audio + "a=recvonly\r\n" << "audio" << "recvonly";
        // Written without kHead because that ends its lines with CRLF; here lines end in LF alone
        // and the attribute has blanks around it.
        QTest::newRow("bare line ends, blanks") << QStringLiteral("v=0\nm=audio 9 RTP/AVP 0\n a=recvonly \n") << "audio" << "recvonly";
        QTest::newRow("not a direction") << kHead + audio + "a=sendrecvx\r\n" << "audio" << "sendrecv";
        QTest::newRow("no such section") << kHead + audio + "a=sendonly\r\n" << "video" << "none";
        // The whole media type must match: "audiox" starts with "audio" but is another kind, so
        // there is no section to read.
        QTest::newRow("media type, not prefix") << kHead + "m=audiox 9 RTP/AVP 0\r\na=sendonly\r\n" << "audio" << "none";
    }
    void sectionDirection()
    {
        QFETCH(QString, sdp);
        QFETCH(QString, kind);
        QFETCH(QString, direction);
        QCOMPARE(readDirection(sdp, kind), direction);
    }

    void nullConnection_data()
    {
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<bool>("held");
        QTest::newRow("in the section") << kHead + "m=audio 9 RTP/AVP 0\r\nc=IN IP4 0.0.0.0\r\n" << true;
        QTest::newRow("a real address") << kHead + "m=audio 9 RTP/AVP 0\r\nc=IN IP4 127.0.0.1\r\n" << false;
        // Only a c= line inside the section counts, so a null address at session level does not
        // mark the audio as held.
        QTest::newRow("session level only") << kHead + "c=IN IP4 0.0.0.0\r\nm=audio 9 RTP/AVP 0\r\n" << false;
        QTest::newRow("another section") << kHead + "m=audio 9 RTP/AVP 0\r\nm=video 9 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\n" << false;
    }
    void nullConnection()
    {
        QFETCH(QString, sdp);
        QFETCH(bool, held);
        QCOMPARE(hasNullConnection(sdp, u"audio"), held);
    }

    void narrowedToWhatBothAllow_data()
    {
        QTest::addColumn<MediaDirection>("a");
        QTest::addColumn<MediaDirection>("b");
        QTest::addColumn<MediaDirection>("both");
        using D = MediaDirection;
        QTest::newRow("sendrecv, sendrecv") << D::SendRecv << D::SendRecv << D::SendRecv;
        QTest::newRow("sendrecv, sendonly") << D::SendRecv << D::SendOnly << D::SendOnly;
        QTest::newRow("sendrecv, recvonly") << D::SendRecv << D::RecvOnly << D::RecvOnly;
        // Each side keeps only what both allow: one only sends, the other only receives, nothing
        // is common, so inactive.
        QTest::newRow("sendonly, recvonly") << D::SendOnly << D::RecvOnly << D::Inactive;
        QTest::newRow("recvonly, recvonly") << D::RecvOnly << D::RecvOnly << D::RecvOnly;
        QTest::newRow("sendrecv, inactive") << D::SendRecv << D::Inactive << D::Inactive;
    }
    void narrowedToWhatBothAllow()
    {
        QFETCH(MediaDirection, a);
        QFETCH(MediaDirection, b);
        QFETCH(MediaDirection, both);
        QCOMPARE(narrowed(a, b), both);
        // Swapped arguments must give the same result, so each pair is listed in one order only.
        QCOMPARE(narrowed(b, a), both);
    }

    void reversedSwapsSendAndReceive()
    {
        // What one side sends the other receives, so only the one-way directions change.
        QCOMPARE(reversed(MediaDirection::SendOnly), MediaDirection::RecvOnly);
        QCOMPARE(reversed(MediaDirection::RecvOnly), MediaDirection::SendOnly);
        QCOMPARE(reversed(MediaDirection::SendRecv), MediaDirection::SendRecv);
        QCOMPARE(reversed(MediaDirection::Inactive), MediaDirection::Inactive);
    }
};

QUORVEX_TEST_MAIN(TestSdpDirection)
#include "tst_sdp_direction.moc"
