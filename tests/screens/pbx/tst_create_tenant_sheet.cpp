// The company sheet over the real controller and the fake service, opened as the More page
// opens it and driven by objectName: what a new company sends, the subdomain made from the
// name, the required fields refused at the field, numbers that fall back to
// their defaults or are refused with the field's message, a refusal that keeps the sheet,
// and the keyboard.

#include "screens/pbx/create_tenant_sheet_state.h"
#include "screens/pbx/quick_sheet_harness.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {
// Scripted replies and request counts are both looked up by this path, so one constant keeps them
// in step.
const QString kCreateTenants = QStringLiteral("/api/tenants");
}

// Each test signs in first, scripts the service's answer where one is expected, and only then
// opens the sheet and types. Fields are typed into by their plain name, such as tenantWallet, and
// read back by the inner name with "Input" added, such as tenantWalletInput.
class TestCreateTenantSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    // A pointer, so that init() can build a new harness for each test and cleanup() can destroy it
    // before the fixture it was built on.
    std::unique_ptr<PbxHarness> h;

    // Callers wrap the result in QVERIFY, so a sheet that did not open ends the test there.
    CreateTenantSheetState* open()
    {
        return quickFormOf<CreateTenantSheetState>(h->openSheet(SheetCatalog::CreateTenant));
    }
    bool shown() const { return quickSheetShown(*h, "createTenantSheet"); }
    // Ask for this only once countOf() has reached 1: the request goes out some time after the
    // click.
    Json body() const { return lastBodyOf(*f.service, "POST", kCreateTenants); }

private Q_SLOTS:
    void init()
    {
        // The harness is built on the fixture, so the fixture has to be set up first.
        f.setUp(this);
        h = std::make_unique<PbxHarness>(f);
    }
    void cleanup()
    {
        // The reverse of init(): the harness refers to the fixture and has to go before the
        // fixture is torn down.
        h.reset();
        f.tearDown();
    }

    // Typed as a user would: the defaults go out with the name, the domain, the subdomain
    // made from the name and the billing type picked; the sheet closes with the answer.
    void createsACompany()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("super_admin")));
        // Scripted before the sheet opens, so the answer is in place whenever the press sends its
        // request.
        f.service->on("POST", kCreateTenants, Reply::json(201, Json{{"id", "tnt_3"}}));
        QVERIFY(open());
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("+ Add Company / Tenant"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Create Company"));
        // The three defaults are read before anything is typed. Extensions and channels are never
        // touched below, so the 50 and 10 in the body can only come from here.
        QCOMPARE(h->textOf(QStringLiteral("tenantWalletInput")), QStringLiteral("100.00"));
        QCOMPARE(h->textOf(QStringLiteral("tenantMaxExtensionsInput")), QStringLiteral("50"));
        QCOMPARE(h->textOf(QStringLiteral("tenantChannelsInput")), QStringLiteral("10"));
        QVERIFY(h->item(QStringLiteral("tenantPrepaid"))->property("checked").toBool());

        // The blanks around both values are deliberate: the body below must hold them trimmed.
        QVERIFY(h->type(QStringLiteral("tenantCompanyName"), QStringLiteral(" Blue Harbor Ltd. ")));
        QVERIFY(h->type(QStringLiteral("tenantDomain"), QStringLiteral(" blueharbor.example ")));
        h->click(QStringLiteral("tenantPostpaid"));
        // Polled, because the click takes effect through the event loop. The line after needs no
        // wait of its own: picking one billing type has to release the other at once.
        QTRY_VERIFY(h->item(QStringLiteral("tenantPostpaid"))->property("checked").toBool());
        QVERIFY(!h->item(QStringLiteral("tenantPrepaid"))->property("checked").toBool());
        // type() replaces what the field held: the default 100.00 is gone and the body carries
        // 250.5.
        QVERIFY(h->type(QStringLiteral("tenantWallet"), QStringLiteral("250.5")));
        h->click(QStringLiteral("formSheetSubmit"));

        QTRY_COMPARE(f.service->countOf("POST", kCreateTenants), 1);
        const Json sent = body();
        // sentAs() gives the value as JSON text, so strings come with their quotes and numbers
        // without. A wallet sent as a string would therefore fail the comparison with a bare
        // 250.5.
        QCOMPARE(sentAs(sent, "company_name"), QStringLiteral("\"Blue Harbor Ltd.\""));
        QCOMPARE(sentAs(sent, "domain"), QStringLiteral("\"blueharbor.example\""));
        // The subdomain field was left empty. "Blue Harbor Ltd." is lowercased and loses its
        // spaces and full stop, which gives blueharborltd.
        QCOMPARE(sentAs(sent, "subdomain"), QStringLiteral("\"blueharborltd\""));
        QCOMPARE(sentAs(sent, "billing_type"), QStringLiteral("\"postpaid\""));
        QCOMPARE(sentAs(sent, "wallet_balance"), QStringLiteral("250.5"));
        QCOMPARE(sentAs(sent, "max_extensions"), QStringLiteral("50"));
        QCOMPARE(sentAs(sent, "max_channels"), QStringLiteral("10"));
        QTRY_VERIFY(!shown());
        // The notice is built from the trimmed values too, and may appear only after the sheet has
        // closed.
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Created company Blue Harbor Ltd. (blueharbor.example).")});
    }

    void subdomains_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("subdomain");
        QTest::newRow("from the name") << "Blue Harbor Ltd." << "" << "blueharborltd";
        // Two blanks in the subdomain field count as empty, so the name is used; its space and
        // slash drop out and 24/7 becomes 247.
        QTest::newRow("digits kept") << "Clinic 24/7" << "  " << "clinic247";
        // A typed value is only trimmed, not reduced like the name, so its hyphen stays.
        QTest::newRow("typed wins, trimmed") << "Blue Harbor" << " bh-main " << "bh-main";
        // Accented letters are dropped, not turned into plain ones: "Ö & É" leaves an empty
        // string, which the form refuses with "Enter a subdomain."
        QTest::newRow("nothing left of the name") << "Ö & É" << "" << "";
    }
    void subdomains()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, subdomain);
        // A static function, so this table runs without signing in or opening a sheet.
        QCOMPARE(CreateTenantSheetState::subdomainFor(name, typed), subdomain);
    }

    // A required value missing: refused at its field with its message, the field takes the
    // keyboard, nothing is sent, the sheet stays.
    void requiredFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "   " << "blue.example" << "tenantCompanyName" << "Enter the company name.";
        QTest::newRow("no domain") << "Blue Harbor" << " " << "tenantDomain" << "Enter the SIP domain.";
        // The name is not blank and passes its own check, but none of its characters can stand in
        // a subdomain. The refusal therefore lands on tenantSubdomain, the field the user can
        // mend.
        QTest::newRow("a name with nothing for a subdomain")
            << "!!! ###" << "blue.example" << "tenantSubdomain" << "Enter a subdomain.";
    }
    void requiredFieldsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QFETCH(QString, field);
        QFETCH(QString, message);
        // No reply is scripted for this test, because no request may go out.
        QVERIFY(h->signInAndShow(QStringLiteral("super_admin")));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("tenantCompanyName"), name));
        QVERIFY(h->type(QStringLiteral("tenantDomain"), domain));
        QVERIFY(pressIsRefusedAt(*h, kCreateTenants, "createTenantSheet", field, message));
    }

    // Numbers that are no number fall back to the defaults; a negative, NaN or infinite one
    // is refused with the field's message and nothing goes out until it is mended.
    void numbers_data()
    {
        // An empty "problem" means the first press already sends. "sent" is what goes out in the
        // end in both cases, as JSON text: the wallet as a decimal (100.0), the two limits as
        // integers.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sent");
        // The comma is not read as a decimal point: 12,5 becomes neither 12.5 nor 125 but the
        // default.
        QTest::newRow("wallet with a comma") << "tenantWallet" << "12,5" << "" << "wallet_balance" << "100.0";
        // A fraction is neither cut nor rounded to 20; the whole entry is given up for the default
        // 50.
        QTest::newRow("max ext with a fraction") << "tenantMaxExtensions" << "20.5" << "" << "max_extensions" << "50";
        QTest::newRow("channels in words") << "tenantChannels" << "ten" << "" << "max_channels" << "10";
        QTest::newRow("negative wallet") << "tenantWallet" << "-50"
                                         << "Wallet ($) must be an amount of 0 or more." << "wallet_balance" << "100.0";
        QTest::newRow("NaN wallet") << "tenantWallet" << "NaN" << "Wallet ($) must be an amount of 0 or more."
                                    << "wallet_balance" << "100.0";
        // 1e999 is beyond the range of a double, so it counts as infinite even though it is
        // written in digits.
        QTest::newRow("infinite wallet") << "tenantWallet" << "1e999" << "Wallet ($) must be an amount of 0 or more."
                                         << "wallet_balance" << "100.0";
        QTest::newRow("negative max ext") << "tenantMaxExtensions" << "-5"
                                          << "Max Ext must be a whole number of 0 or more." << "max_extensions" << "50";
        QTest::newRow("infinite channels") << "tenantChannels" << "Infinity"
                                           << "Channels must be a whole number of 0 or more." << "max_channels" << "10";
    }
    void numbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        QFETCH(QString, key);
        QFETCH(QString, sent);
        QVERIFY(h->signInAndShow(QStringLiteral("super_admin")));
        f.service->on("POST", kCreateTenants, Reply::json(201, Json{{"id", "tnt_3"}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("tenantCompanyName"), QStringLiteral("Blue Harbor")));
        QVERIFY(h->type(QStringLiteral("tenantDomain"), QStringLiteral("blue.example")));
        QVERIFY(h->type(field, typed));
        h->click(QStringLiteral("formSheetSubmit"));
        if (!problem.isEmpty()) {
            // Waiting for the message first gives the zero count below its meaning: right after
            // the click, no request would have been seen in either case.
            QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), problem);
            QCOMPARE(f.service->countOf("POST", kCreateTenants), 0);
            // Mended: the default goes out.
            QVERIFY(h->type(field, QStringLiteral("oops")));
            h->click(QStringLiteral("formSheetSubmit"));
        }
        // Both paths meet here with exactly one request: the plain rows from their first press,
        // the refused ones from the second.
        QTRY_COMPARE(f.service->countOf("POST", kCreateTenants), 1);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QCOMPARE(sentAs(body(), key.toLatin1().constData()), sent);
        QTRY_VERIFY(!shown());
    }

    // The service's refusal shows in the sheet, which keeps what was typed.
    void refusedCompanyKeepsTheSheet()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("super_admin")));
        f.service->on("POST", kCreateTenants,
                      Reply::json(409, Json{{"error", "The domain northwind.test is already in use."}}));
        QVERIFY(open());
        QVERIFY(h->type(QStringLiteral("tenantCompanyName"), QStringLiteral("Northwind Two")));
        QVERIFY(h->type(QStringLiteral("tenantDomain"), QStringLiteral("northwind.test")));
        // Taken before the press and compared after the refusal, so a field that was cleared or
        // reformatted would show. Entries read "objectName: value".
        const QStringList typed = h->fieldValues(QStringLiteral("createTenantSheet"));
        QVERIFY(typed.contains(QStringLiteral("tenantCompanyNameInput: Northwind Two")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")),
                     QStringLiteral("The domain northwind.test is already in use."));
        QVERIFY(shown());
        QCOMPARE(h->fieldValues(QStringLiteral("createTenantSheet")), typed);
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Create Company"));
        // A notice reports success, so a refusal must leave none.
        QVERIFY(h->notices().isEmpty());
    }

    // Tab reaches every control; Space picks the billing type and Enter on the button sends.
    void keyboardReachesTheForm()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("reseller_admin")));
        f.service->on("POST", kCreateTenants, Reply::json(201, Json{{"id", "tnt_3"}}));
        QVERIFY(open());
        // The name doubles as the failure message, which tells which control Tab could not reach.
        for (const char* name : {"tenantCompanyNameInput", "tenantDomainInput", "tenantSubdomainInput", "tenantPrepaid",
                                 "tenantPostpaid", "tenantWalletInput", "tenantMaxExtensionsInput",
                                 "tenantChannelsInput", "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        QVERIFY(h->type(QStringLiteral("tenantCompanyName"), QStringLiteral("Blue Harbor")));
        QVERIFY(h->type(QStringLiteral("tenantDomain"), QStringLiteral("blue.example")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("tenantPostpaid")));
        // Prepaid is checked when the sheet opens, so "postpaid" in the body proves that Space
        // made the choice.
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kCreateTenants), 1);
        QCOMPARE(sentAs(body(), "billing_type"), QStringLiteral("\"postpaid\""));
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this .cpp and its
// meta-object code has to be compiled with it.
QUORVEX_TEST_MAIN(TestCreateTenantSheet)
#include "tst_create_tenant_sheet.moc"
