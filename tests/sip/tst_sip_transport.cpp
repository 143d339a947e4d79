#include "sip/sip_transport.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QtEndian>

using namespace quorvex::sip;

namespace {

// The server side of one WebSocket written out by hand, so that a test can send a frame
// header that promises more than follows it.
class HandWrittenServer : public QObject {
public:
    HandWrittenServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/sip-ws").arg(m_server.serverPort())); }
    bool upgraded() const { return m_upgraded; }
    // The handshake answer goes out in pieces cut at these offsets, one piece a `gapMs`
    // apart, as a busy server's may.
    void answerInPieces(QList<qsizetype> cuts, int gapMs)
    {
        m_cuts = std::move(cuts);
        m_gapMs = gapMs;
    }

    // One unmasked frame (server to client): FIN set when `last`, opcode 1 (text) for the
    // first frame of a message and 0 (continuation) after it. `announced` is the length
    // the header claims; only `payload` follows it.
    void sendFrame(const QByteArray& payload, bool first, bool last, quint64 announced = 0)
    {
        if (announced == 0)
            announced = quint64(payload.size());
        QByteArray header;
        header += char((last ? 0x80 : 0x00) | (first ? 0x1 : 0x0));
        if (announced < 126) {
            header += char(announced);
        } else if (announced <= 0xffff) {
            header += char(126);
            quint16 n = qToBigEndian(quint16(announced));
            header += QByteArray(reinterpret_cast<const char*>(&n), 2);
        } else {
            header += char(127);
            quint64 n = qToBigEndian(announced);
            header += QByteArray(reinterpret_cast<const char*>(&n), 8);
        }
        m_socket->write(header + payload);
    }

private:
    void read()
    {
        m_buffer += m_socket->readAll();
        if (m_upgraded)
            return;  // what the client sends afterwards (its close frame) is not read
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QByteArray key;
        for (const QByteArray& line : m_buffer.first(end).split('\n')) {
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        }
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        const QByteArray answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: " + accept + "\r\nSec-WebSocket-Protocol: sip\r\n\r\n";
        m_upgraded = true;
        qsizetype from = 0;
        int delay = 0;
        for (qsizetype cut : m_cuts + QList<qsizetype>{answer.size()}) {
            const QByteArray piece = answer.mid(from, cut - from);
            from = cut;
            QTimer::singleShot(delay, m_socket, [socket = m_socket, piece] {
                socket->write(piece);
                socket->flush();
            });
            delay += m_gapMs;
        }
    }

    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_buffer;
    bool m_upgraded = false;
    QList<qsizetype> m_cuts;
    int m_gapMs = 0;
};

// An OPTIONS request of exactly `size` bytes.
QByteArray optionsOfSize(qsizetype size)
{
    const QByteArray head = "OPTIONS sip:k3@abc.invalid SIP/2.0\r\nVia: SIP/2.0/WS proxy.test;branch=z9hG4bK1\r\n"
                            "From: <sip:1002@quorvex.test>;tag=a\r\nTo: <sip:1001@quorvex.test>\r\nCall-ID: big\r\n"
                            "CSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Type: text/plain\r\nContent-Length: ";
    qsizetype body = size - head.size() - 4;
    // The length's own digits take room too.
    for (int i = 0; i < 3; ++i)
        body = size - head.size() - QByteArray::number(body).size() - 4;
    return head + QByteArray::number(body) + "\r\n\r\n" + QByteArray(body, 'x');
}

} // namespace

class TestSipTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A handshake answer that comes in pieces (a loaded server, a slow link) is read whole:
    // the "sip" subprotocol it names is taken, wherever the cuts fall.
    void handshakeInPieces_data()
    {
        QTest::addColumn<QList<qsizetype>>("cuts");
        QTest::newRow("in one piece") << QList<qsizetype>{};
        QTest::newRow("within the status line") << QList<qsizetype>{5};
        QTest::newRow("after the status line") << QList<qsizetype>{34};
        QTest::newRow("within the accept key") << QList<qsizetype>{110};
        QTest::newRow("within the subprotocol") << QList<qsizetype>{135, 152};
        QTest::newRow("before the last line end") << QList<qsizetype>{156};
        QList<qsizetype> bytes;
        for (qsizetype i = 1; i < 158; ++i)
            bytes << i;
        QTest::newRow("a byte at a time") << bytes;
    }
    void handshakeInPieces()
    {
        QFETCH(QList<qsizetype>, cuts);
        HandWrittenServer server;
        server.answerInPieces(cuts, cuts.size() > 10 ? 1 : 30);
        SipWebSocketTransport transport;
        QSignalSpy states(&transport, &SipWebSocketTransport::stateChanged);
        transport.open(server.url());
        QTRY_VERIFY_WITH_TIMEOUT(transport.state() != SipTransportState::Connecting, 10000);
        QVERIFY2(transport.isConnected(), qPrintable(states.last().at(1).value<SipTransportCause>().reason));
    }

    // A message above the limit is refused with close code 1009 ("too big") as soon as its
    // header says so or its fragments add up past it, never waited for or buffered whole.
    void messageSizeLimit_data()
    {
        QTest::addColumn<QList<qsizetype>>("fragments");  // frame sizes of one message
        QTest::addColumn<quint64>("announced");           // what a lone frame's header claims
        QTest::addColumn<bool>("delivered");
        const qsizetype limit = kMaxSipMessageSize;
        QTest::newRow("at the limit") << QList<qsizetype>{limit} << quint64(0) << true;
        QTest::newRow("at the limit in fragments") << QList<qsizetype>{limit / 2, limit - limit / 2} << quint64(0) << true;
        QTest::newRow("one byte over") << QList<qsizetype>{limit + 1} << quint64(0) << false;
        QTest::newRow("fragments adding up past it") << QList<qsizetype>{limit / 2, limit / 2, 1000} << quint64(0) << false;
        QTest::newRow("16 MB announced, 1 kB sent") << QList<qsizetype>{limit} << quint64(16 * 1024 * 1024) << false;
    }
    void messageSizeLimit()
    {
        QFETCH(QList<qsizetype>, fragments);
        QFETCH(quint64, announced);
        QFETCH(bool, delivered);
        HandWrittenServer server;
        SipWebSocketTransport transport;
        QSignalSpy states(&transport, &SipWebSocketTransport::stateChanged);
        QSignalSpy messages(&transport, &SipWebSocketTransport::messageReceived);
        transport.open(server.url());
        QTRY_VERIFY_WITH_TIMEOUT(transport.isConnected(), 5000);

        qsizetype total = 0;
        for (qsizetype n : fragments)
            total += n;
        const QByteArray message = optionsOfSize(total);
        if (announced > 0) {
            server.sendFrame(message.first(1024), true, true, announced);
        } else {
            qsizetype at = 0;
            for (int i = 0; i < fragments.size(); ++i) {
                server.sendFrame(message.mid(at, fragments[i]), i == 0, i == fragments.size() - 1);
                at += fragments[i];
            }
        }
        if (delivered) {
            QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);
            QCOMPARE(messages.first().first().value<SipMessage>().body.size(),
                     total - message.indexOf("\r\n\r\n") - 4);
            QVERIFY(transport.isConnected());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!transport.isConnected(), 5000);
        const auto cause = states.last().at(1).value<SipTransportCause>();
        QCOMPARE(cause.code, 1009);
        QCOMPARE(messages.size(), 0);
    }
};

QUORVEX_TEST_MAIN(TestSipTransport)
#include "tst_sip_transport.moc"
