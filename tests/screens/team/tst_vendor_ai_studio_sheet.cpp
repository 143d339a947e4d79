// The vendor AI studio over the real controller and the fake service, opened through its
// opener (and through the sheet catalogue, as the More page asks for it) and driven by
// objectName as a user would: the templates and the menu, what a launch and a webhook test
// send and show, the addresses it refuses, the key kept masked and out of the logs,
// answers after the sheet closed, and the keyboard.

#include "screens/settings/settings_harness.h"
#include "screens/team/vendor_ai_studio_sheet_state.h"
#include "support/test_main.h"
#include "team_harness.h"
#include "widgets/sheet_catalog.h"

#include <QLoggingCategory>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

// These paths are used both to set the fake service's replies and to count or read back the
// requests, so a set-up and its check cannot drift apart.
const QString kTemplates = QStringLiteral("/api/ai-studio/vendor-templates");
const QString kProvision = QStringLiteral("/api/ai-studio/vendor-provision");
const QString kVendorTest = QStringLiteral("/api/ai-studio/vendor-order-test");

// The order and the gaps matter to the tests: "dental" comes first, so it is the one chosen on
// opening; its sample has a line break, which must come out escaped in the JSON bodies; "legal"
// has no sample_menu, so choosing it must empty the menu.
Json templates()
{
    return Json{{"templates", Json::array({Json{{"key", "dental"}, {"label", "Dental Clinic"}, {"sample_menu", "Cleaning\nWhitening"}},
                                           Json{{"key", "restaurant"}, {"label", "Restaurant"}, {"sample_menu", "Pizza $14"}},
                                           Json{{"key", "legal"}, {"label", "Law Office"}}})}};
}

// Everything written to the log while it lives.
class LogCapture {
public:
    // The lines are static and outlive each capture, so they are cleared before the handler goes
    // in; otherwise one data row would search the messages of the row before it.
    LogCapture()
    {
        // Debug messages are switched on for all categories, so a key written at the lowest level
        // would be caught too.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Runs also when a failed QVERIFY returns early from the test, so the handler never stays
    // installed past the test that wanted it.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // Joins the messages with line breaks, so one contains() searches them all; a text split over
    // two messages would not match.
    static QString all() { return s_lines.join(QLatin1Char('\n')); }

private:
    // Qt takes a plain function pointer here, hence the static function and the static list, and
    // hence one capture at a time. Messages are kept and not passed on to m_previous, so they are
    // missing from the test's own output while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Keys pressed one by one, as a user types them.
void typeStudioKeys(QQuickWindow* window, const char* text)
{
    // Each byte becomes one key click, so the text must be plain ASCII. The clicks go to the
    // window and land in whichever item has the focus; the caller must move the focus first.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so each
// starts with a fresh sign-in, the default replies and no sheet. A test that needs another reply
// sets it before it opens the sheet or clicks the button that sends the request.
class TestVendorAiStudioSheet : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;
    // A QPointer turns null by itself when the sheet is destroyed, which is how a test can wait
    // for the sheet to be really gone.
    QPointer<QObject> m_sheet;

    // Opens the sheet without waiting for its templates, so a test can look at the loading state.
    // Returns null if the window, the sheet or its layout fails, or if the "form" property holds
    // another type; callers check the result before using it.
    VendorAiStudioSheetState* open()
    {
        if (!h.window && !h.show(f.controller, kTeamHost))
            return nullptr;
        m_sheet = callOpener(h.window.get(), "openVendorAi");
        if (!m_sheet || !h.laidOut())
            return nullptr;
        return qvariant_cast<VendorAiStudioSheetState*>(m_sheet->property("form"));
    }
    // Opens the sheet and waits up to five seconds for the template fetch to end, whether it
    // succeeded or failed. The layout is awaited a second time because the form only takes the
    // place of the loading view then, and clicks need its items in position.
    VendorAiStudioSheetState* openLoaded()
    {
        VendorAiStudioSheetState* form = open();
        if (!form || !QTest::qWaitFor([form] { return !form->loadingTemplates(); }, 5000) || !h.laidOut())
            return nullptr;
        return form;
    }
    // Reads the input on screen and not the state object, so the checks cover the binding between
    // the two as well.
    QString menu() const { return h.text(QStringLiteral("vendorAiMenuInput")); }

private Q_SLOTS:
    // The order test has no default reply here; the tests that expect an answer from it set their
    // own.
    void init()
    {
        f.setUp(this);
        f.service->on("GET", kTemplates, Reply::json(templates()));
        f.service->on("POST", kProvision, Reply::json(Json{{"ok", true}}));
        signInAs(f, QStringLiteral("tenant_admin"));
    }
    void cleanup()
    {
        // The window shows the controller, so it is closed before the fixture behind it is taken
        // down.
        h.close();
        f.tearDown();
    }

    // The tenant's name, the templates as chips with the first chosen and its menu, the
    // defaults of the rest.
    void opensWithTheTenantAndTemplates()
    {
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        // One opening makes exactly one fetch.
        QCOMPARE(f.service->countOf("GET", kTemplates), 1);
        QCOMPARE(h.text(QStringLiteral("vendorAiTitle")), QStringLiteral("Vendor AI Auto-Pilot & Order Desk"));
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiBusiness")), QStringLiteral("Northwind"));
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiHumanExt")), QStringLiteral("1001"));
        QVERIFY(h.shown(QStringLiteral("vendorAiTemplate_dental")));
        QVERIFY(!h.shown(QStringLiteral("vendorAiNoTemplates")));
        QVERIFY(h.shown(QStringLiteral("vendorAiTemplate_legal")));
        QCOMPARE(h.text(QStringLiteral("vendorAiTemplate_restaurant")), QStringLiteral("Restaurant"));
        // The chip and the state are checked separately: a chip could look chosen while another
        // key would be sent, or the reverse.
        QVERIFY(h.item(QStringLiteral("vendorAiTemplate_dental"))->property("checked").toBool());
        QCOMPARE(form->templateKey(), QStringLiteral("dental"));
        QCOMPARE(menu(), QStringLiteral("Cleaning\nWhitening"));
        QCOMPARE(h.text(QStringLiteral("vendorAiCapTitle")), QStringLiteral("Simultaneous AI Calls Cap: 25"));
        QCOMPARE(h.text(QStringLiteral("vendorAiCapText")), QStringLiteral("25 calls"));
        QCOMPARE(form->mode(), QStringLiteral("full_ai"));
        QCOMPARE(h.text(QStringLiteral("test_vendor_pos_btn")), QStringLiteral("Test POS API"));
        QCOMPARE(h.text(QStringLiteral("launch_vendor_ai_btn")), QStringLiteral("Launch Vendor AI"));
        QVERIFY(!h.shown(QStringLiteral("vendorAiError")));
        QVERIFY(!h.shown(QStringLiteral("vendorAiSuccess")));
        // The key is shown masked.
        QCOMPARE(h.item(QStringLiteral("vendorAiKeyInput"))->property("echoMode").toInt(), 2 /* TextInput.Password */);
    }

    // Templates that arrive after the user typed a menu leave it; a chip replaces it, also
    // with an empty sample.
    void templatesAndTheMenu()
    {
        // Takes the place of the reply from init() and keeps the answer back until releaseHeld(),
        // so the test can act while the fetch is under way.
        f.service->on("GET", kTemplates, Reply::held(Reply::json(templates())));
        VendorAiStudioSheetState* form = open();
        QVERIFY(form);
        // Waits until the request has arrived; before that there would be no answer to release.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(h.shown(QStringLiteral("vendorAiLoading")));
        QVERIFY(!h.shown(QStringLiteral("vendorAiForm")));
        // Set through the state, because the form with its menu input is not shown while the
        // templates load.
        form->setMenuText(QStringLiteral("Our own menu"));
        f.service->releaseHeld();
        QTRY_VERIFY(!form->loadingTemplates());
        QVERIFY(h.laidOut());
        QCOMPARE(menu(), QStringLiteral("Our own menu"));
        // The first template is still chosen when the list arrives; only its sample is held back.
        // The key is "dental" while the menu stays "Our own menu".
        QCOMPARE(form->templateKey(), QStringLiteral("dental"));
        QVERIFY(h.click(QStringLiteral("vendorAiTemplate_restaurant")));
        QCOMPARE(menu(), QStringLiteral("Pizza $14"));
        QCOMPARE(form->templateKey(), QStringLiteral("restaurant"));
        // "legal" comes without a sample, so the menu must go from "Pizza $14" to empty and not
        // keep the text of the previous chip.
        QVERIFY(h.click(QStringLiteral("vendorAiTemplate_legal")));
        QCOMPARE(menu(), QString());
    }

    // A failed template fetch: no chips, "hotel", the form still works.
    void withoutTemplates()
    {
        // Must be set before the sheet opens, since opening it sends the fetch.
        f.service->on("GET", kTemplates, Reply::json(500, Json{{"error", "down"}}));
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        QCOMPARE(form->templates()->count(), 0);
        QVERIFY(h.shown(QStringLiteral("vendorAiNoTemplates")));
        QCOMPARE(form->templateKey(), QStringLiteral("hotel"));
        QCOMPARE(menu(), QString());
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        // Compared with retries, as the click only starts the request.
        QTRY_COMPARE(lastJson(f, "POST", kProvision).value(QStringLiteral("template_key")).toString(), QStringLiteral("hotel"));
    }

    // Blank names take their defaults, no key sends none, the cap goes as a number.
    void launchWithBlankFields()
    {
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        // Spaces alone count as blank: the body below carries "Our Business", not the three spaces
        // and not the tenant's name that was filled in on opening.
        QVERIFY(h.type(QStringLiteral("vendorAiBusiness"), QStringLiteral("   ")));
        QVERIFY(h.type(QStringLiteral("vendorAiHumanExt"), QString()));
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        QTRY_VERIFY(!form->launching());
        // The exact bytes are compared, so the order of the keys counts too. A blank address is
        // sent as an empty string, while order_webhook_api_key is left out altogether, and 25
        // stands without quotes.
        QCOMPARE(lastBody(f, "POST", kProvision),
                 QByteArray("{\"tenant_id\":\"tnt_1\",\"template_key\":\"dental\",\"business_name\":\"Our Business\",\"mode\":\"full_ai\","
                            "\"human_extension\":\"1001\",\"menu_text\":\"Cleaning\\nWhitening\",\"order_webhook_url\":\"\","
                            "\"custom_data_api_url\":\"\",\"max_concurrent_calls\":25}"));
        QCOMPARE(h.text(QStringLiteral("vendorAiSuccessText")),
                 QStringLiteral("Vendor AI launched in Total AI mode! Menu & API synced."));
        QVERIFY(!h.shown(QStringLiteral("vendorAiError")));
    }

    // Everything filled: the body as typed (trimmed), the mode's wording in the message;
    // after the launch the key is gone and every other field keeps its text.
    void launchWithEverything()
    {
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        // The modes are named by their index: 1 is "hybrid" here, and 2 is "human_first" in the
        // keyboard test.
        QVERIFY(h.click(QStringLiteral("vendorAiMode_1")));
        QCOMPARE(form->mode(), QStringLiteral("hybrid"));
        QVERIFY(h.type(QStringLiteral("vendorAiBusiness"), QStringLiteral(" Northwind Dental ")));
        QVERIFY(h.type(QStringLiteral("vendorAiHumanExt"), QStringLiteral("1004")));
        QVERIFY(h.type(QStringLiteral("vendorAiWebhook"), QStringLiteral(" https://pos.example.com/api/orders ")));
        QVERIFY(h.type(QStringLiteral("vendorAiKey"), QStringLiteral(" sk_live_abc123 ")));
        // The braces of {query} must pass the address check and reach the service as typed, not
        // percent-encoded.
        QVERIFY(h.type(QStringLiteral("vendorAiLookup"), QStringLiteral("https://pos.example.com/api/menu?q={query}")));
        form->setCallsCap(QStringLiteral("50"));
        QCOMPARE(h.text(QStringLiteral("vendorAiCapTitle")), QStringLiteral("Simultaneous AI Calls Cap: 50"));
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        QTRY_VERIFY(!form->launching());
        // Only the body is trimmed. With a key entered, order_webhook_api_key appears between the
        // webhook address and the lookup address.
        QCOMPARE(lastBody(f, "POST", kProvision),
                 QByteArray("{\"tenant_id\":\"tnt_1\",\"template_key\":\"dental\",\"business_name\":\"Northwind Dental\",\"mode\":\"hybrid\","
                            "\"human_extension\":\"1004\",\"menu_text\":\"Cleaning\\nWhitening\","
                            "\"order_webhook_url\":\"https://pos.example.com/api/orders\",\"order_webhook_api_key\":\"sk_live_abc123\","
                            "\"custom_data_api_url\":\"https://pos.example.com/api/menu?q={query}\",\"max_concurrent_calls\":50}"));
        QCOMPARE(h.text(QStringLiteral("vendorAiSuccessText")),
                 QStringLiteral("Vendor AI launched in AI + Human Handoff mode! Menu & API synced."));
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiKey")), QString());
        // The spaces around the name are still there: trimming for the request does not write back
        // into the fields.
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiBusiness")), QStringLiteral(" Northwind Dental "));
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiWebhook")), QStringLiteral(" https://pos.example.com/api/orders "));
        // An unknown or empty cap is ignored.
        form->setCallsCap(QString());
        form->setCallsCap(QStringLiteral("7"));
        // The cap stays at the 50 chosen above; a refused value does not bring back the default of
        // 25.
        QCOMPARE(form->callsCap(), 50);
    }

    // A refused launch shows the service's text, or the fixed sentences; the form keeps
    // everything, the key included. The key is never written to the log.
    void launchFailures_data()
    {
        // "shown" is the whole sentence expected in the error box for the given status and body.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // The service's own "error" text wins over the fixed sentences.
        QTest::newRow("service's error") << 403 << QByteArray(R"({"error":"Administrators only."})") << "Administrators only.";
        QTest::newRow("no error key") << 500 << QByteArray(R"({"message":"x"})") << "Could not provision Vendor AI.";
        // An empty body gets the same sentence as an object without "error"; only a body that has
        // content but is not JSON, as in the next row, is reported as an unreachable service.
        QTest::newRow("empty body") << 500 << QByteArray() << "Could not provision Vendor AI.";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>")
                                  << "Unable to reach AI Studio provisioning service.";
    }
    void launchFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // Every row is sent as application/json, even the HTML one, so the form has to tell it
        // apart by the body and not by the content type.
        f.service->on("POST", kProvision, Reply::text(status, body, "application/json"));
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.type(QStringLiteral("vendorAiKey"), QStringLiteral("sk_live_secret_9")));
        // Starts just before the click, so it covers the launch and its answer but not the typing
        // of the key.
        LogCapture log;
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        QTRY_VERIFY(!form->launching());
        QCOMPARE(h.text(QStringLiteral("vendorAiErrorText")), shown);
        QVERIFY(!h.shown(QStringLiteral("vendorAiSuccess")));
        // Unlike after a successful launch, the key stays, so the user can try again without
        // entering it anew.
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiKey")), QStringLiteral("sk_live_secret_9"));
        QVERIFY(!LogCapture::all().contains(QStringLiteral("sk_live_secret_9")));
        // Shown once: the shell has nothing left to show.
        QVERIFY(!f.controller->lastActionError());
    }

    // The test sends the key, the template as the business category and the address; its
    // answer goes to the success or the error box; the key stays.
    void webhookTest_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ok only") << QByteArray(R"({"ok":true})") << true << "POS API HTTP 200 OK (Ref: synced)";
        QTest::newRow("status and ref") << QByteArray(R"({"ok":true,"status":201,"ref":"POS-48213"})") << true
                                        << "POS API HTTP 201 OK (Ref: POS-48213)";
        // "ok" in the body decides, not the HTTP status, which is 200 in every row. Without a
        // "reason" the fixed sentence is shown.
        QTest::newRow("not ok") << QByteArray(R"({"ok":false})") << false << "POS Webhook did not respond with 2xx.";
        QTest::newRow("reason") << QByteArray(R"({"ok":false,"reason":"POS said 401"})") << false << "POS said 401";
    }
    void webhookTest()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        f.service->on("POST", kVendorTest, Reply::text(200, answer, "application/json"));
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        // A template other than the first is chosen, so that "restaurant" in the body shows that
        // the category follows the chip and is not just the initial "dental".
        QVERIFY(h.click(QStringLiteral("vendorAiTemplate_restaurant")));
        QVERIFY(h.type(QStringLiteral("vendorAiWebhook"), QStringLiteral("https://pos.example.com/api/orders")));
        QVERIFY(h.type(QStringLiteral("vendorAiKey"), QStringLiteral("sk_live_abc")));
        QVERIFY(h.click(QStringLiteral("test_vendor_pos_btn")));
        QTRY_VERIFY(!form->testing());
        // The test sends four keys only; the menu, the mode and the lookup address are not part of
        // it.
        QCOMPARE(lastBody(f, "POST", kVendorTest),
                 QByteArray(R"({"tenant_id":"tnt_1","business_category":"restaurant",)"
                            "\"order_webhook_url\":\"https://pos.example.com/api/orders\",\"order_webhook_api_key\":\"sk_live_abc\"}"));
        // One box is shown and the other hidden, never both.
        QCOMPARE(h.shown(QStringLiteral("vendorAiSuccess")), ok);
        QCOMPARE(h.shown(QStringLiteral("vendorAiError")), !ok);
        QCOMPARE(h.text(ok ? QStringLiteral("vendorAiSuccessText") : QStringLiteral("vendorAiErrorText")), shown);
        QCOMPARE(h.fieldText(QStringLiteral("vendorAiKey")), QStringLiteral("sk_live_abc"));
        // The next action clears both boxes as it starts.
        f.service->on("POST", kProvision, Reply::held(Reply::json(Json{{"ok", true}})));
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        // With the answer held, the launch stays under way for as long as the checks below need:
        // the label, the disabled button and the two cleared boxes.
        QTRY_VERIFY(form->launching());
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(h.text(QStringLiteral("launch_vendor_ai_btn")), QStringLiteral("Launching..."));
        QVERIFY(!h.enabled(QStringLiteral("launch_vendor_ai_btn")));
        QVERIFY(!h.shown(QStringLiteral("vendorAiSuccess")));
        QVERIFY(!h.shown(QStringLiteral("vendorAiError")));
        f.service->releaseHeld();
        // Lets the launch finish, so that no request is still open when cleanup() runs.
        QTRY_VERIFY(!form->launching());
    }

    // A launch may go out with a blank webhook, but a test has nothing to call without one, so it
    // is refused in the sheet and no request is made.
    void blankWebhookIsNotTested()
    {
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.click(QStringLiteral("test_vendor_pos_btn")));
        QTRY_VERIFY(!form->testing());
        QCOMPARE(h.text(QStringLiteral("vendorAiErrorText")), QStringLiteral("Enter your POS / Order Webhook URL first."));
        QCOMPARE(f.service->countOf("POST", kVendorTest), 0);
    }

    // Only absolute https addresses: anything else is said under its field and in the
    // error box, and nothing is sent; editing the field clears its line.
    void addressesMustBeHttps_data()
    {
        // "field" is the objectName of the field; adding "Error" gives the name of the line under
        // it. "testToo" says whether the test button has to refuse the address as well.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("testToo");
        QTest::newRow("http webhook") << "vendorAiWebhook" << "http://pos.example.com/api/orders" << true;
        QTest::newRow("webhook without scheme") << "vendorAiWebhook" << "pos.example.com/api/orders" << true;
        QTest::newRow("relative webhook") << "vendorAiWebhook" << "/api/orders" << true;
        // The lookup address is not sent by the order test, so these rows do not expect that
        // button to refuse it.
        QTest::newRow("ftp lookup") << "vendorAiLookup" << "ftp://pos.example.com/menu" << false;
        QTest::newRow("http lookup") << "vendorAiLookup" << "http://pos.example.com/api/menu" << false;
    }
    void addressesMustBeHttps()
    {
        QFETCH(QString, field);
        QFETCH(QString, address);
        QFETCH(bool, testToo);
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        // In the lookup rows the webhook gets a good address, so the lookup is the only field that
        // can be refused.
        if (field != QLatin1String("vendorAiWebhook"))
            QVERIFY(h.type(QStringLiteral("vendorAiWebhook"), QStringLiteral("https://pos.example.com/api/orders")));
        QVERIFY(h.type(field, address));
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        QVERIFY(h.laidOut());
        // For the first row this reads "vendorAiWebhookError". The error box must repeat the very
        // same sentence.
        const QString problem = h.text(field + QStringLiteral("Error"));
        QVERIFY(problem.contains(QStringLiteral("https://")));
        QVERIFY(h.shown(field + QStringLiteral("Error")));
        QCOMPARE(h.text(QStringLiteral("vendorAiErrorText")), problem);
        if (testToo) {
            QVERIFY(h.click(QStringLiteral("test_vendor_pos_btn")));
            QCOMPARE(h.text(QStringLiteral("vendorAiErrorText")), problem);
        }
        // A request sent by mistake would need a moment to arrive; reading the counts at once
        // could find zero too early.
        QVERIFY(waitPast(std::chrono::milliseconds(50)));
        QCOMPARE(f.service->countOf("POST", kProvision), 0);
        QCOMPARE(f.service->countOf("POST", kVendorTest), 0);
        QVERIFY(!form->launching());
        QVERIFY(!form->testing());

        // The line must vanish on the edit itself, before another launch checks the address again.
        QVERIFY(h.type(field, QStringLiteral("https://pos.example.com/api/x")));
        QVERIFY(!h.shown(field + QStringLiteral("Error")));
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        // The count covers the whole test, so exactly one also confirms that the refused launch
        // never went out.
        QTRY_COMPARE(f.service->countOf("POST", kProvision), 1);
    }

    // The More page asks for the studio through the catalogue.
    void opensFromTheCatalog()
    {
        // Shows the window itself instead of calling open(), which would go through the studio's
        // own opener and not the catalogue.
        QVERIFY(h.show(f.controller, kTeamHost));
        QObject* sheet = callOpener(h.window.get(), "openFromCatalog", {int(SheetCatalog::VendorAiStudio), QVariantMap()});
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QStringLiteral("vendorAiStudioSheet"));
        // The fetch shows that the sheet's state has started its work, not merely that a sheet
        // with the right name exists.
        QTRY_COMPARE(f.service->countOf("GET", kTemplates), 1);
    }

    // Answers after the sheet closed change nothing of it.
    void answersAfterCloseAreDropped()
    {
        f.service->on("POST", kProvision, Reply::held(Reply::json(Json{{"ok", true}})));
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        QVERIFY(h.click(QStringLiteral("launch_vendor_ai_btn")));
        // The sheet may only be closed once the request is waiting at the service; otherwise the
        // test would not cover an answer that comes late.
        QTRY_COMPARE(f.service->heldCount(), 1);
        pressKey(h.window.get(), Qt::Key_Escape);
        // Waits for the sheet object to be destroyed, not just hidden, before the answer is let
        // go. The form pointer is not used from here on.
        QTRY_VERIFY(!m_sheet);
        f.service->releaseHeld();
        // Once the answer has reached the program: no sheet again, no notice, nothing left
        // for the shell to show.
        QTRY_COMPARE(f.answersTaken("POST", kProvision), 1);
        // The checks below look for things that must not happen, so they mean something only after
        // the answer has been taken in; checked earlier, they would pass without testing it.
        QVERIFY(f.roundTrip());
        QVERIFY(!h.window->findChild<QObject*>(QStringLiteral("vendorAiStudioSheet")));
        QVERIFY(h.notices().isEmpty());
        QVERIFY(!f.controller->lastActionError());
    }

    // By the keyboard alone: Tab reaches the chips, the modes, the fields, the cap and both
    // buttons; Enter and Space act.
    void keyboardWorksTheStudio()
    {
        // Needed because init() sets no reply for the order test.
        f.service->on("POST", kVendorTest, Reply::json(Json{{"ok", true}}));
        VendorAiStudioSheetState* form = openLoaded();
        QVERIFY(form);
        // Items get the active focus only in an active window, so tabbing before this could find
        // nothing focused.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QQuickItem* chip = tabTo(h.window.get(), QStringLiteral("vendorAiTemplate_restaurant"));
        QVERIFY(chip);
        QVERIFY(focusRingShown(chip));
        // Space is used on this chip and Return on the mode below, then the other way round in
        // kind on the two buttons, so both keys are tried on both sorts of control.
        pressKey(h.window.get(), Qt::Key_Space);
        QCOMPARE(form->templateKey(), QStringLiteral("restaurant"));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("vendorAiMode_2")));
        pressKey(h.window.get(), Qt::Key_Return);
        QCOMPARE(form->mode(), QStringLiteral("human_first"));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("vendorAiMenuInput")));
        // Going on from the menu also shows that Tab leaves that field and does not get stuck
        // there.
        QVERIFY(tabTo(h.window.get(), QStringLiteral("vendorAiWebhookInput")));
        // The webhook input has the focus from the line above, so the characters land there;
        // without an https address the test button further down would be refused.
        typeStudioKeys(h.window.get(), "https://pos.example.com/o");
        QVERIFY(tabTo(h.window.get(), QStringLiteral("vendorAiKeyInput")));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("vendorAiLookupInput")));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("vendorAiCapBox")));
        QQuickItem* test = tabTo(h.window.get(), QStringLiteral("test_vendor_pos_btn"));
        QVERIFY(test);
        QVERIFY(focusRingShown(test));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_COMPARE(h.text(QStringLiteral("vendorAiSuccessText")), QStringLiteral("POS API HTTP 200 OK (Ref: synced)"));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("launch_vendor_ai_btn")));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_COMPARE(f.service->countOf("POST", kProvision), 1);
        // Confirms that the mode chosen with Return is the one sent, not just the one shown.
        QCOMPARE(lastJson(f, "POST", kProvision).value(QStringLiteral("mode")).toString(), QStringLiteral("human_first"));
    }
};

// The class is declared in a .cpp file, so the code that moc generates for its Q_OBJECT has to be
// included below; without it the program does not link.
QUORVEX_TEST_MAIN(TestVendorAiStudioSheet)
#include "tst_vendor_ai_studio_sheet.moc"
