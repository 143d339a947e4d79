#include "sip/sip_parser.h"
#include "sip/sip_registration.h"
#include "sip/sip_transaction.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::sip;
using namespace std::chrono_literals;

namespace {

// The registrar's 200 to `request`, granting `contactExpires` on our Contact (when given)
// and `expiresHeader` in Expires (when given).
SipMessage granted(const SipMessage& request, const QByteArray& contactExpires, const QByteArray& expiresHeader)
{
    SipMessage ok = SipMessage::response(200, "OK");
    for (const char* name : {"via", "from", "call-id", "cseq"})
        ok.addHeader(name, request.header(name).value_or(QByteArray()));
    ok.addHeader("To", request.header("to").value_or(QByteArray()) + ";tag=registrar");
    QByteArray contact = '<' + request.contacts().first().uri.toString() + '>';
    if (!contactExpires.isEmpty())
        contact += ";expires=" + contactExpires;
    ok.addHeader("Contact", contact);
    if (!expiresHeader.isEmpty())
        ok.addHeader("Expires", expiresHeader);
    // Through the wire form, as the transport would hand it over.
    return *SipParser::parse(ok.serialize()).message;
}

} // namespace

class TestSipRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Timing::reset(); }
    void cleanup() { Timing::reset(); }

    // The refresh comes at 90 % of what the registrar granted, at most a day later: a
    // timer holds no more than ~24.8 days, and grants beyond it used to leave no refresh
    // at all or a REGISTER storm.
    void refreshFollowsTheGrant_data()
    {
        QTest::addColumn<QByteArray>("contactExpires");
        QTest::addColumn<QByteArray>("expiresHeader");
        QTest::addColumn<qint64>("refreshMs");
        QTest::newRow("contact parameter") << QByteArray("60") << QByteArray() << qint64(54000);
        QTest::newRow("Expires header") << QByteArray() << QByteArray("120") << qint64(108000);
        QTest::newRow("nothing granted: what we asked") << QByteArray() << QByteArray() << qint64(216000);
        QTest::newRow("a week") << QByteArray("604800") << QByteArray() << qint64(86400000);
        QTest::newRow("just past the timer's range") << QByteArray("2400000") << QByteArray() << qint64(86400000);
        QTest::newRow("a century") << QByteArray("3153600000") << QByteArray() << qint64(86400000);
        QTest::newRow("beyond 32 bits") << QByteArray() << QByteArray("4294967296") << qint64(86400000);
        QTest::newRow("beyond 64 bits: what we asked") << QByteArray() << QByteArray("99999999999999999999") << qint64(216000);
    }
    void refreshFollowsTheGrant()
    {
        QFETCH(QByteArray, contactExpires);
        QFETCH(QByteArray, expiresHeader);
        QFETCH(qint64, refreshMs);
        QList<SipMessage> sent;
        SipTransactionLayer layer([&](const SipMessage& m) {
            sent.append(m);
            return true;
        });
        SipRegistrationIdentity id;
        id.registrar = *SipUri::parse("sip:pbx.example.test");
        id.aor = *SipUri::parse("sip:1001@pbx.example.test");
        id.authUser = "1001";
        id.password = "pw";
        id.userAgent = "Quorvex/test";
        id.contact = "<sip:k3@abc.invalid;transport=ws>";
        id.viaTransport = "WSS";
        id.viaHost = "abc.invalid";
        SipRegistrator registrator(&layer, id);
        int registered = 0;
        connect(&registrator, &SipRegistrator::registered, this, [&] { ++registered; });

        registrator.registerNow(240);
        QCOMPARE(sent.size(), 1);
        layer.receive(granted(sent.first(), contactExpires, expiresHeader));
        QCOMPARE(registered, 1);
        QCOMPARE(registrator.pendingRefresh(), std::optional<std::chrono::milliseconds>(refreshMs));
        // Nothing more leaves until the refresh is due.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(sent.size(), 1);
    }
};

QUORVEX_TEST_MAIN(TestSipRegistration)
#include "tst_sip_registration.moc"
