// The SIP trunk sheet over the real controller and the fake service, opened as the hub opens
// it for the platform administrator and driven by objectName: the defaults (the carrier host
// a setting), what a trunk sends with an unreadable port and trimmed credentials, the
// required fields, the password behind the local check and never in the log, a refusal that
// keeps the sheet, and the keyboard.

#include "models/pbx_models.h"
#include "screens/pbx/carrier_trunk_form_sheet_state.h"
#include "screens/pbx/quick_sheet_harness.h"
#include "support/test_main.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kTrunks = QStringLiteral("/api/carrier-trunks");
const QString kSecret = QStringLiteral("Tr7nk-Pa55-word");

// Every message logged while a test runs; the handler before keeps writing them.
QStringList g_logged;
QtMessageHandler g_before = nullptr;
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_logged.append(message);
    if (g_before)
        g_before(type, context, message);
}

} // namespace

class TestCarrierTrunkFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<PbxHarness> h;

    CarrierTrunkFormSheetState* open()
    {
        return quickFormOf<CarrierTrunkFormSheetState>(h->openSheet(SheetCatalog::CarrierTrunkForm));
    }
    bool shown() const { return quickSheetShown(*h, "carrierTrunkFormSheet"); }
    Json body() const { return lastBodyOf(*f.service, "POST", kTrunks); }
    bool signIn()
    {
        serveQuickLists(*f.service);
        f.service->on("POST", kTrunks, Reply::json(201, Json{{"id", "trunk_new"}}));
        return h->signInAndShow(QStringLiteral("super_admin"));
    }
    int passwordEcho() const { return h->item(QStringLiteral("trunkPasswordInput"))->property("echoMode").toInt(); }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.tearDown();
    }

    // The defaults; a port that is no number goes as 5060, the texts trimmed, the password
    // too; the transport and the switches as set; no company chips.
    void addsATrunk()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add SIP Carrier Trunk"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save & Sync SIP Trunk"));
        QCOMPARE(h->textOf(QStringLiteral("trunkNameInput")), QStringLiteral("telnyx_london"));
        QCOMPARE(h->textOf(QStringLiteral("trunkHostInput")), PbxCarrierTrunk::defaultCarrierHost());
        QCOMPARE(h->textOf(QStringLiteral("trunkPortInput")), QStringLiteral("5060"));
        QCOMPARE(h->textOf(QStringLiteral("trunkTransportText")), QStringLiteral("UDP"));
        QVERIFY(!h->item(QStringLiteral("trunkRegister"))->property("checked").toBool());
        QVERIFY(!h->item(QStringLiteral("trunkSrtp"))->property("checked").toBool());
        QVERIFY(!h->item(QStringLiteral("tenantChip_tnt_1")));

        QVERIFY(h->type(QStringLiteral("trunkName"), QStringLiteral(" Telnyx London ")));
        QVERIFY(h->type(QStringLiteral("trunkHost"), QStringLiteral(" sip.telnyx.example ")));
        QVERIFY(h->type(QStringLiteral("trunkPort"), QStringLiteral("5o6o")));
        QVERIFY(h->pick(QStringLiteral("trunkTransport"), QStringLiteral("tls")));
        QVERIFY(h->type(QStringLiteral("trunkPrefix"), QStringLiteral(" 99 ")));
        QVERIFY(h->type(QStringLiteral("trunkUsername"), QStringLiteral(" northwind ")));
        QVERIFY(h->type(QStringLiteral("trunkPassword"), QStringLiteral(" ") + kSecret + QStringLiteral(" ")));
        QVERIFY(h->type(QStringLiteral("trunkFromDomain"), QStringLiteral(" northwind.test ")));
        h->click(QStringLiteral("trunkRegister"));
        h->click(QStringLiteral("trunkSrtp"));
        QTRY_VERIFY(h->item(QStringLiteral("trunkSrtp"))->property("checked").toBool());
        h->click(QStringLiteral("formSheetSubmit"));

        QTRY_COMPARE(f.service->countOf("POST", kTrunks), 1);
        const Json sent = body();
        QCOMPARE(sentAs(sent, "carrier_name"), QStringLiteral("\"Telnyx London\""));
        QCOMPARE(sentAs(sent, "host"), QStringLiteral("\"sip.telnyx.example\""));
        QCOMPARE(sentAs(sent, "port"), QStringLiteral("5060"));
        QCOMPARE(sentAs(sent, "transport"), QStringLiteral("\"tls\""));
        QCOMPARE(sentAs(sent, "prefix"), QStringLiteral("\"99\""));
        QCOMPARE(sentAs(sent, "username"), QStringLiteral("\"northwind\""));
        QCOMPARE(sentAs(sent, "password"), QLatin1Char('"') + kSecret + QLatin1Char('"'));
        QCOMPARE(sentAs(sent, "from_domain"), QStringLiteral("\"northwind.test\""));
        QCOMPARE(sentAs(sent, "register_required"), QStringLiteral("true"));
        QCOMPARE(sentAs(sent, "srtp_enabled"), QStringLiteral("true"));
        QVERIFY(!json::get(sent, "tenant_id"));
        QTRY_VERIFY(!shown());
        QTRY_COMPARE(h->notices(),
                     QStringList{QStringLiteral("Added SIP Trunk \"Telnyx London\" (sip.telnyx.example:5060).")});
    }

    // No gateway name, no host or a port no trunk has: refused at the field, which takes the
    // keyboard; an empty password goes as an empty text.
    void requiredFields()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        // The keyboard is elsewhere each time: the refusal moves it.
        QVERIFY(h->type(QStringLiteral("trunkHost"), QStringLiteral("  ")));
        QVERIFY(h->type(QStringLiteral("trunkName"), QStringLiteral("backup")));
        QVERIFY(pressIsRefusedAt(*h, kTrunks, "carrierTrunkFormSheet", QStringLiteral("trunkHost"),
                                 QStringLiteral("Enter the carrier's host.")));
        QVERIFY(h->type(QStringLiteral("trunkName"), QStringLiteral(" ")));
        QVERIFY(h->type(QStringLiteral("trunkHost"), QStringLiteral("sip.example")));
        QVERIFY(pressIsRefusedAt(*h, kTrunks, "carrierTrunkFormSheet", QStringLiteral("trunkName"),
                                 QStringLiteral("Enter the carrier's name.")));
        for (const char* port : {"70000", "0", "65536", "99999999999", "-5060"}) {
            QVERIFY(h->type(QStringLiteral("trunkPort"), QString::fromLatin1(port)));
            QVERIFY(h->type(QStringLiteral("trunkName"), QStringLiteral("backup")));
            QVERIFY2(pressIsRefusedAt(*h, kTrunks, "carrierTrunkFormSheet", QStringLiteral("trunkPort"),
                                      QStringLiteral("The port must be from 1 to 65535.")),
                     port);
        }

        QVERIFY(h->type(QStringLiteral("trunkName"), QStringLiteral("backup")));
        QVERIFY(h->type(QStringLiteral("trunkPort"), QStringLiteral(" 5080 ")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kTrunks), 1);
        QCOMPARE(sentAs(body(), "password"), QStringLiteral("\"\""));
        QCOMPARE(sentAs(body(), "port"), QStringLiteral("5080"));
    }

    // The password shows in the clear only after the local check passed; hiding asks nothing.
    void passwordBehindTheCheck()
    {
        QVERIFY(signIn());
        QVERIFY(!QCoro::waitFor(f.controller->setBiometricUnlock(true)));
        QVERIFY(!QCoro::waitFor(f.controller->setBiometricUnlock(false)));
        f.controller->setBiometricSensitiveActions(true);
        f.auth->reasons.clear();
        CarrierTrunkFormSheetState* form = open();
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("trunkPassword"), kSecret));
        QCOMPARE(passwordEcho(), 2); // Password

        f.auth->passes = false;
        h->click(QStringLiteral("trunkPasswordShow"));
        QTRY_COMPARE(f.auth->reasons.size(), 1);
        QCOMPARE(f.auth->reasons.last(), QStringLiteral("Authenticate to view the password of SIP trunk telnyx_london"));
        QTRY_VERIFY(!form->checking());
        QVERIFY(!form->passwordShown());
        QCOMPARE(passwordEcho(), 2);

        f.auth->passes = true;
        h->click(QStringLiteral("trunkPasswordShow"));
        QTRY_VERIFY(form->passwordShown());
        QTRY_COMPARE(passwordEcho(), 0); // Normal
        QCOMPARE(f.auth->reasons.size(), 2);
        h->click(QStringLiteral("trunkPasswordShow"));
        QTRY_COMPARE(passwordEcho(), 2);
        QCOMPARE(f.auth->reasons.size(), 2);
    }

    // Sent, refused or answered, the password reaches no log line.
    void passwordNeverLogged()
    {
        QVERIFY(signIn());
        g_logged.clear();
        // Every level of our categories, so a debug line would be seen too.
        QLoggingCategory::setFilterRules(QStringLiteral("quorvex.*=true"));
        g_before = qInstallMessageHandler(keepMessage);
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(g_before);
            QLoggingCategory::setFilterRules(QString());
        });
        f.service->on("POST", kTrunks, Reply::json(422, Json{{"error", "The carrier refused the credentials."}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("trunkPassword"), kSecret));
        const QStringList typed = h->fieldValues(QStringLiteral("carrierTrunkFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("trunkPasswordInput: ") + kSecret));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("The carrier refused the credentials."));
        // The refusal keeps every field, the password too, to be sent again as it is.
        QCOMPARE(h->fieldValues(QStringLiteral("carrierTrunkFormSheet")), typed);
        f.service->on("POST", kTrunks, Reply::json(201, Json{{"id", "trunk_new"}}));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_VERIFY(!shown());
        QCOMPARE(f.service->countOf("POST", kTrunks), 2);
        for (const QString& line : std::as_const(g_logged))
            QVERIFY2(!line.contains(kSecret), qPrintable(line));
    }

    void keyboardReachesTheForm()
    {
        QVERIFY(signIn());
        QVERIFY(open());
        for (const char* name : {"trunkNameInput", "trunkHostInput", "trunkPortInput", "trunkTransportBox",
                                 "trunkPrefixInput", "trunkUsernameInput", "trunkPasswordInput", "trunkPasswordShow",
                                 "trunkFromDomainInput", "trunkRegister", "trunkSrtp", "formSheetSubmit",
                                 "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("trunkSrtp")));
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kTrunks), 1);
        QCOMPARE(sentAs(body(), "srtp_enabled"), QStringLiteral("true"));
    }
};

QUORVEX_TEST_MAIN(TestCarrierTrunkFormSheet)
#include "tst_carrier_trunk_form_sheet.moc"
