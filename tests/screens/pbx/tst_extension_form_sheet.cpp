// The extension sheet and the sign-in details sheet over the real controller and the fake
// service, opened as the PBX pages open them and driven by objectName: what a new
// extension offers and sends, an edit and its two requests, the password and PIN rules,
// the delete behind its dialog, a refused or unreachable save that keeps the sheet and
// what was typed, a sheet closed while its save runs, the company chips of the platform
// administrator, the secrets behind the local check, and the password reset.

#include "screens/pbx/extension_credentials_sheet_state.h"
#include "screens/pbx/extension_form_sheet_state.h"
#include "screens/pbx/pbx_harness.h"
#include "support/test_main.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kCreateExtension = QStringLiteral("/api/extensions");
const QString kExtensionNotSaved = QStringLiteral("Not saved: could not reach the server. Check your connection and try again.");

QString extensionText(const Json& body, const char* key)
{
    const Json* v = json::get(body, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QStringLiteral("<absent>");
}

} // namespace

class TestExtensionFormSheet : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<PbxHarness> h;

    ExtensionFormSheetState* formOf(QObject* sheet) const
    {
        return sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
    }
    bool sheetShown(const char* name = "extensionFormSheet") const
    {
        QObject* sheet = h->window->findChild<QObject*>(QString::fromLatin1(name));
        return sheet && sheet->property("visible").toBool();
    }
    Json lastBody(const QByteArray& method, const QString& path) const
    {
        const QList<RecordedRequest> sent = f.service->requestsTo(method, path);
        return sent.isEmpty() ? Json() : sent.last().json();
    }
    // Biometric protection of sensitive actions on, with biometrics there.
    void protectSensitiveActions()
    {
        QVERIFY(!QCoro::waitFor(f.controller->setBiometricUnlock(true)));
        QVERIFY(!QCoro::waitFor(f.controller->setBiometricUnlock(false)));
        f.controller->setBiometricSensitiveActions(true);
        f.auth->reasons.clear();
    }
    void answerWrites()
    {
        f.service->on("POST", kCreateExtension, Reply::json(201, Json{{"id", "ext_new"}}));
        f.service->on("PUT", QStringLiteral("/api/extensions/*"), Reply::json(Json{{"ok", true}}));
        f.service->on("DELETE", QStringLiteral("/api/extensions/*"), Reply::json(Json{{"ok", true}}));
    }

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

    // A new extension: the next number of the company, a strong password and a PIN made for
    // it; the fields as typed go out in one request, and the sheet closes with the answer
    // shown on the page.
    void createsAnExtension()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        QObject* sheet = h->openExtension();
        ExtensionFormSheetState* form = formOf(sheet);
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("New extension"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("For a person or a desk phone"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add extension"));
        // Northwind's numbers and 1500, which belongs to no company, count; 2001 does not.
        QCOMPARE(h->textOf(QStringLiteral("extensionNumberInput")), QStringLiteral("1501"));
        QCOMPARE(form->password().size(), 14);
        QCOMPARE(h->item(QStringLiteral("ext_passwordInput"))->property("echoMode").toInt(), 2); // Password
        QVERIFY(QRegularExpression(QStringLiteral("^[1-9][0-9]{5}$")).match(form->pin()).hasMatch());
        // What only an edit has is not shown.
        QVERIFY(!h->shown(QStringLiteral("extensionDnd")));
        QVERIFY(!h->shown(QStringLiteral("extensionAdvanced")));
        QVERIFY(!h->shown(QStringLiteral("extensionDelete")));
        QVERIFY(!h->shown(QStringLiteral("extensionSignInDetails")));
        QVERIFY(!h->shown(QStringLiteral("extensionTenantChips")));

        QVERIFY(h->type(QStringLiteral("ext_name"), QStringLiteral("  Dana Cole ")));
        QVERIFY(h->type(QStringLiteral("extensionCallerId"), QStringLiteral("+13125550142")));
        QVERIFY(h->type(QStringLiteral("extensionForward"), QStringLiteral(" 1002")));
        QVERIFY(h->pick(QStringLiteral("extensionRecording"), QStringLiteral("on_demand")));
        QCOMPARE(form->recordingPolicy(), QStringLiteral("on_demand"));
        QCOMPARE(h->textOf(QStringLiteral("extensionRecordingText")), QStringLiteral("Only when I press *1"));
        const QString password = form->password();
        const QString pin = form->pin();

        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateExtension), 1);
        const Json body = lastBody("POST", kCreateExtension);
        QCOMPARE(extensionText(body, "tenant_id"), QStringLiteral("tnt_1"));
        QCOMPARE(extensionText(body, "extension_number"), QStringLiteral("1501"));
        QCOMPARE(extensionText(body, "caller_id_name"), QStringLiteral("Dana Cole"));
        QCOMPARE(extensionText(body, "caller_id_number"), QStringLiteral("+13125550142"));
        QCOMPARE(extensionText(body, "sip_password"), password);
        QCOMPARE(extensionText(body, "voicemail_pin"), pin);
        QCOMPARE(extensionText(body, "recording_policy"), QStringLiteral("on_demand"));
        QCOMPARE(extensionText(body, "forward_to"), QStringLiteral("1002"));
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Provisioned SIP Extension 1501 on FreeSWITCH!")});
        // The hub was read again before the answer.
        QVERIFY(f.service->countOf("GET", QStringLiteral("/api/extensions")) >= 2);
    }

    void problems_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("problem");
        const QString shortPassword = QStringLiteral("The password needs at least 10 characters.");
        QTest::newRow("no number") << "  " << "Dana" << "0123456789" << false << "" << "Enter an extension number.";
        QTest::newRow("no name") << "1501" << " " << "0123456789" << false << "" << "Enter a name.";
        QTest::newRow("number first") << "" << "" << "" << false << "" << "Enter an extension number.";
        QTest::newRow("a new number with letters") << "10ab" << "Dana" << "0123456789" << false << ""
                                                   << "Extension numbers are digits only.";
        QTest::newRow("a new number with a sign") << "+1501" << "Dana" << "0123456789" << false << ""
                                                  << "Extension numbers are digits only.";
        QTest::newRow("an edit keeps the number it has") << "10ab" << "Dana" << "" << true << "" << "";
        QTest::newRow("a new one with six characters") << "1501" << "Dana" << "abc123" << false << "" << shortPassword;
        QTest::newRow("a new one with none") << "1501" << "Dana" << "" << false << "" << shortPassword;
        QTest::newRow("a new one with ten") << "1501" << "Dana" << "abcdef1234" << false << "" << "";
        QTest::newRow("blanks do not count") << "1501" << "Dana" << "  abcdef123 " << false << "" << shortPassword;
        QTest::newRow("an edit keeping a short stored one") << "1001" << "Avery" << "short" << true << "short" << "";
        QTest::newRow("an edit emptying it") << "1001" << "Avery" << " " << true << "sip-1001-secret" << "";
        QTest::newRow("an edit changing it to nine") << "1001" << "Avery" << "123456789" << true << "sip-1001-secret"
                                                     << shortPassword;
        QTest::newRow("an edit changing it to twelve") << "1001" << "Avery" << "123456789012" << true
                                                       << "sip-1001-secret" << "";
        QTest::newRow("an edit of one without a stored one") << "1003" << "Op" << "" << true << "" << "";
    }
    void problems()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, editing);
        QFETCH(QString, stored);
        QFETCH(QString, problem);
        std::optional<QString> storedPassword;
        if (editing)
            storedPassword = stored;
        QCOMPARE(ExtensionFormSheetState::problemFor(number, name, password, storedPassword).text, problem);
    }

    // A problem shows in red above the button and nothing is sent; the sheet keeps what was
    // typed, and the next submit replaces the line.
    void aProblemSendsNothing()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        ExtensionFormSheetState* form = formOf(h->openExtension());
        QVERIFY(form);
        QVERIFY(!h->shown(QStringLiteral("formSheetError")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Enter a name."));
        QVERIFY(h->shown(QStringLiteral("formSheetError")));
        // The refused field says it too, and takes the keyboard.
        QCOMPARE(h->item(QStringLiteral("ext_name"))->property("errorText").toString(), QStringLiteral("Enter a name."));
        QTRY_VERIFY(h->item(QStringLiteral("ext_nameInput"))->hasActiveFocus());
        QVERIFY(h->type(QStringLiteral("ext_name"), QStringLiteral("Dana Cole")));
        QVERIFY(h->type(QStringLiteral("ext_password"), QStringLiteral("abc123")));
        // Enter in a field submits too.
        QTest::keyClick(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("The password needs at least 10 characters."));
        QCOMPARE(h->item(QStringLiteral("ext_name"))->property("errorText").toString(), QString());
        QCOMPARE(h->item(QStringLiteral("ext_password"))->property("errorText").toString(),
                 QStringLiteral("The password needs at least 10 characters."));
        QTRY_VERIFY(h->item(QStringLiteral("ext_passwordInput"))->hasActiveFocus());
        // Letters in a new number: it would be dialled, and be the caller ID.
        QVERIFY(h->type(QStringLiteral("extensionNumber"), QStringLiteral("10ab")));
        QVERIFY(h->type(QStringLiteral("ext_password"), QStringLiteral("abcdef123456")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), QStringLiteral("Extension numbers are digits only."));
        QCOMPARE(h->item(QStringLiteral("extensionNumber"))->property("errorText").toString(),
                 QStringLiteral("Extension numbers are digits only."));
        QTRY_VERIFY(h->item(QStringLiteral("extensionNumberInput"))->hasActiveFocus());
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("POST", kCreateExtension), 0);
        QVERIFY(sheetShown());
        QCOMPARE(h->textOf(QStringLiteral("ext_nameInput")), QStringLiteral("Dana Cole"));
    }

    // An edit: the record's values; the settings and then the call features go out; an
    // unchanged password and PIN are not sent again.
    void editsAnExtension()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        QObject* sheet = h->openExtension(QVariant::fromValue(h->extension(QStringLiteral("1001"))));
        ExtensionFormSheetState* form = formOf(sheet);
        QVERIFY(form);
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderTitle")), QStringLiteral("Avery Admin"));
        QCOMPARE(h->textOf(QStringLiteral("sheetHeaderSubtitle")), QStringLiteral("Extension 1001"));
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Save changes"));
        QVERIFY(!h->shown(QStringLiteral("extensionNumber")));
        QCOMPARE(h->textOf(QStringLiteral("ext_nameInput")), QStringLiteral("Avery Admin"));
        QCOMPARE(h->textOf(QStringLiteral("extensionPinInput")), QStringLiteral("4821"));
        // The stored password stays out of the field until it is shown; the field shows dots.
        QCOMPARE(form->password(), QString());
        QVERIFY(form->passwordKeptBack());
        QVERIFY(h->shown(QStringLiteral("ext_passwordKeptBack")));
        QVERIFY(!h->shown(QStringLiteral("ext_passwordHelp")));
        QVERIFY(!h->shown(QStringLiteral("extensionPinHelp")));
        QCOMPARE(h->textOf(QStringLiteral("extensionRecordingText")), QStringLiteral("Every call"));

        QVERIFY(h->type(QStringLiteral("ext_name"), QStringLiteral("Avery Morgan")));
        h->click(QStringLiteral("extensionDnd"));
        QVERIFY(form->dnd());
        // The advanced switches are folded away until asked for.
        QVERIFY(!h->shown(QStringLiteral("extensionActive")));
        h->click(QStringLiteral("extensionAdvancedToggle"));
        QTRY_VERIFY(h->shown(QStringLiteral("extensionActive")));
        h->click(QStringLiteral("extensionActive"));
        h->click(QStringLiteral("extensionAppAndBrowser"));
        QVERIFY(!form->active());
        QVERIFY(!form->appAndBrowser());

        h->click(QStringLiteral("formSheetSubmit"));
        const QString settings = QStringLiteral("/api/extensions/ext_1001");
        const QString features = QStringLiteral("/api/extensions/ext_1001/features");
        QTRY_COMPARE(f.service->countOf("PUT", features), 1);
        const Json body = lastBody("PUT", settings);
        QCOMPARE(extensionText(body, "caller_id_name"), QStringLiteral("Avery Morgan"));
        QCOMPARE(extensionText(body, "caller_id_number"), QStringLiteral("+13125550100"));
        QCOMPARE(extensionText(body, "status"), QStringLiteral("suspended"));
        QCOMPARE(body.value("webrtc_enabled", true), false);
        QVERIFY(!body.contains("sip_password"));
        QVERIFY(!body.contains("voicemail_pin"));
        const Json feature = lastBody("PUT", features);
        QCOMPARE(extensionText(feature, "recording_policy"), QStringLiteral("always"));
        QCOMPARE(extensionText(feature, "forward_to"), QString());
        QCOMPARE(feature.value("dnd_enabled", false), true);
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Updated Ext 1001 settings on FreeSWITCH.")});
    }

    // Blank keeps a stored secret; a changed one is checked and sent.
    void editedSecrets_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password"); // "<same>": left as it was
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("sentPassword"); // "<absent>": not sent
        QTest::addColumn<QString>("sentPin");
        QTest::newRow("unchanged") << "1001" << "<same>" << "<same>" << "" << "<absent>" << "<absent>";
        QTest::newRow("emptied") << "1001" << "" << "" << "" << "<absent>" << "<absent>";
        QTest::newRow("changed to nine") << "1001" << "123456789" << "<same>"
                                         << "The password needs at least 10 characters." << "" << "";
        QTest::newRow("changed to a good one") << "1001" << " new-secret-42 " << "1234" << "" << "new-secret-42" << "1234";
        QTest::newRow("none stored, left blank") << "1003" << "<same>" << "<same>" << "" << "<absent>" << "<absent>";
        QTest::newRow("none stored, a PIN given") << "1003" << "<same>" << "9911" << "" << "<absent>" << "9911";
    }
    void editedSecrets()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, pin);
        QFETCH(QString, problem);
        QFETCH(QString, sentPassword);
        QFETCH(QString, sentPin);
        QVERIFY(h->signInAndShow());
        answerWrites();
        const PbxExtension extension = h->extension(number);
        ExtensionFormSheetState* form = formOf(h->openExtension(QVariant::fromValue(extension)));
        QVERIFY(form);
        // The help lines say a blank keeps what has none shown.
        QCOMPARE(h->shown(QStringLiteral("ext_passwordHelp")), extension.sipPassword.isEmpty());
        QCOMPARE(h->shown(QStringLiteral("extensionPinHelp")), extension.voicemailPin.isEmpty());
        if (extension.voicemailPin.isEmpty())
            QCOMPARE(h->textOf(QStringLiteral("extensionPinHelp")), QStringLiteral("Leave blank to keep the current PIN"));
        if (extension.sipPassword.isEmpty())
            QCOMPARE(h->textOf(QStringLiteral("ext_passwordHelp")), QStringLiteral("Leave blank to keep the current password"));
        if (password != QLatin1String("<same>"))
            form->setPassword(password);
        if (pin != QLatin1String("<same>"))
            QVERIFY(h->type(QStringLiteral("extensionPin"), pin));
        h->click(QStringLiteral("formSheetSubmit"));
        const QString path = QStringLiteral("/api/extensions/") + extension.id;
        if (!problem.isEmpty()) {
            QTRY_COMPARE(h->textOf(QStringLiteral("formSheetError")), problem);
            QCOMPARE(f.service->countOf("PUT", path), 0);
            return;
        }
        QTRY_COMPARE(f.service->countOf("PUT", path), 1);
        const Json body = lastBody("PUT", path);
        QCOMPARE(extensionText(body, "sip_password"), sentPassword);
        QCOMPARE(extensionText(body, "voicemail_pin"), sentPin);
    }

    // The mend of a lost form: a refused or unreachable save keeps the sheet open with what
    // was typed and the answer above the button, shown once (the shell does not show it
    // again); the next save that goes through closes it.
    void aFailedSaveKeepsTheSheet_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << true << "Extension 1501 is already in use.";
        QTest::newRow("unreachable") << false << kExtensionNotSaved;
    }
    void aFailedSaveKeepsTheSheet()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        QVERIFY(h->signInAndShow());
        if (reachable)
            f.service->on("POST", kCreateExtension, Reply::json(409, Json{{"error", message.toStdString()}}));
        else
            f.service->on("POST", kCreateExtension, Reply::silence());
        ExtensionFormSheetState* form = formOf(h->openExtension());
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("ext_name"), QStringLiteral("Dana Cole")));
        // The number, password and PIN made for it are kept with what was typed.
        const QStringList typed = h->fieldValues(QStringLiteral("extensionFormSheet"));
        QVERIFY(typed.contains(QStringLiteral("extensionNumberInput: 1501")));
        QVERIFY(typed.contains(QStringLiteral("ext_passwordInput: ") + form->password()));
        QVERIFY(typed.contains(QStringLiteral("extensionPinInput: ") + form->pin()));
        // Unanswered, the save gives up after 5 % of its time-out instead of the fixture's half.
        if (!reachable)
            Timing::setScale(0.05);
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Saving…"));
        Timing::setScale(ControllerFixture::kOperationScale);
        QVERIFY(!h->item(QStringLiteral("formSheetSubmit"))->isEnabled());
        QTRY_VERIFY(!form->saving());
        QCOMPARE(h->textOf(QStringLiteral("formSheetError")), message);
        QVERIFY(sheetShown());
        QCOMPARE(h->fieldValues(QStringLiteral("extensionFormSheet")), typed);
        QCOMPARE(h->textOf(QStringLiteral("formSheetSubmit")), QStringLiteral("Add extension"));
        QVERIFY(!f.controller->lastActionError());
        // A later round trip to the service and a frame after it: no notice came meanwhile.
        QVERIFY(f.roundTrip());
        QVERIFY(waitForLayout(h->window.get()));
        QVERIFY(h->notices().isEmpty());

        f.service->on("POST", kCreateExtension, Reply::json(201, Json{{"id", "ext_1501"}}));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Provisioned SIP Extension 1501 on FreeSWITCH!")});
    }

    // Closed while its save is out: the answer touches nothing of it and shows no notice,
    // neither on the page nor through the shell.
    void closedWhileSaving_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("went through") << 201;
        QTest::newRow("refused") << 409;
    }
    void closedWhileSaving()
    {
        QFETCH(int, status);
        QVERIFY(h->signInAndShow());
        f.service->on("POST", kCreateExtension, Reply::held(Reply::json(status, Json{{"error", "Extension 1501 is already in use."}})));
        QPointer<QObject> sheet = h->openExtension();
        ExtensionFormSheetState* form = formOf(sheet);
        QVERIFY(form);
        QVERIFY(h->type(QStringLiteral("ext_name"), QStringLiteral("Dana Cole")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateExtension), 1);
        h->click(QStringLiteral("sheetHeaderClose"));
        QTRY_VERIFY(!sheet);
        f.service->releaseHeld();
        QTRY_VERIFY(!f.controller->admin()->pbxHubLoading());
        QVERIFY(f.roundTrip());
        QVERIFY(waitForLayout(h->window.get()));
        QVERIFY(h->notices().isEmpty());
        QVERIFY(!f.controller->lastActionError());
    }

    // The delete asks first; Cancel sends nothing; the red action deletes, closes the sheet
    // and shows the answer.
    void deletesAfterConfirming()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        QObject* sheet = h->openExtension(QVariant::fromValue(h->extension(QStringLiteral("1002"))));
        QVERIFY(formOf(sheet));
        h->click(QStringLiteral("deleteButton"));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteTitle")), QStringLiteral("Delete extension 1002?"));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteWarning")), QStringLiteral("This cannot be undone."));
        h->click(QStringLiteral("confirmDeleteCancel"));
        QTRY_VERIFY(!h->shown(QStringLiteral("confirmDeleteAction")));
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/extensions/ext_1002")), 0);
        QVERIFY(sheetShown());

        h->click(QStringLiteral("deleteButton"));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        h->click(QStringLiteral("confirmDeleteAction"));
        QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/extensions/ext_1002")), 1);
        QTRY_VERIFY(!sheetShown());
        QTRY_COMPARE(h->notices(), QStringList{QStringLiteral("Deleted SIP extension.")});
    }

    // The dialog takes its size from the window, not from the sheet's narrow delete button:
    // the title keeps its words whole and both buttons stand inside the dialog.
    void deleteDialogFitsOverTheSheet_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("narrow") << 460;
    }
    void deleteDialogFitsOverTheSheet()
    {
        QFETCH(int, width);
        QVERIFY(h->signInAndShow(QStringLiteral("tenant_admin"), width, 900));
        QVERIFY(formOf(h->openExtension(QVariant::fromValue(h->extension(QStringLiteral("1002"))))));
        h->click(QStringLiteral("deleteButton"));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QQuickItem* title = h->item(QStringLiteral("confirmDeleteTitle"));
        QQuickItem* box = title->parentItem();
        QVERIFY(box);
        QTRY_COMPARE(qRound(box->width()), std::min(400, width - 48));
        QVERIFY(waitForLayout(h->window.get()));
        const QRectF inside(0, 0, box->width(), box->height());
        for (const char* name : {"confirmDeleteTitle", "confirmDeleteWarning", "confirmDeleteCancel", "confirmDeleteAction"}) {
            QQuickItem* part = h->item(QString::fromLatin1(name));
            const QRectF at = part->mapRectToItem(box, QRectF(0, 0, part->width(), part->height()));
            QVERIFY2(inside.contains(at), name);
        }
        // "Delete extension 1002?" on one or two lines, never a word broken.
        QVERIFY2(title->height() < 3 * 28, qPrintable(QString::number(title->height())));
        h->click(QStringLiteral("confirmDeleteCancel"));
        QTRY_VERIFY(!h->shown(QStringLiteral("confirmDeleteAction")));
    }

    // The platform administrator picks the company; its next number fills the field, and
    // the new extension goes to that company.
    void companyChipsOfThePlatformAdministrator()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("super_admin")));
        answerWrites();
        QTRY_COMPARE(f.controller->billing()->tenants().size(), 2);
        ExtensionFormSheetState* form = formOf(h->openExtension());
        QVERIFY(form);
        QTRY_VERIFY(h->shown(QStringLiteral("tenantChip_tnt_2")));
        QVERIFY(h->item(QStringLiteral("tenantChip_tnt_1"))->property("checked").toBool());
        QCOMPARE(form->number(), QStringLiteral("1501"));
        h->click(QStringLiteral("tenantChip_tnt_2"));
        QTRY_COMPARE(form->tenant(), QStringLiteral("tnt_2"));
        QVERIFY(h->item(QStringLiteral("tenantChip_tnt_2"))->property("checked").toBool());
        QVERIFY(!h->item(QStringLiteral("tenantChip_tnt_1"))->property("checked").toBool());
        // Riverside has 2001; 1500 belongs to no company and counts too.
        QCOMPARE(h->textOf(QStringLiteral("extensionNumberInput")), QStringLiteral("2002"));
        QVERIFY(h->type(QStringLiteral("ext_name"), QStringLiteral("Felix Osei")));
        h->click(QStringLiteral("formSheetSubmit"));
        QTRY_COMPARE(f.service->countOf("POST", kCreateExtension), 1);
        QCOMPARE(extensionText(lastBody("POST", kCreateExtension), "tenant_id"), QStringLiteral("tnt_2"));
        QCOMPARE(extensionText(lastBody("POST", kCreateExtension), "extension_number"), QStringLiteral("2002"));
    }

    // The mend of the Overview's convention: showing and copying an extension's password
    // ask the local check first; hiding does not; a password the sheet just made shows at
    // once, as nobody's secret yet.
    void passwordBehindTheCheck()
    {
        QVERIFY(h->signInAndShow());
        protectSensitiveActions();
        ExtensionFormSheetState* form = formOf(h->openExtension(QVariant::fromValue(h->extension(QStringLiteral("1001")))));
        QVERIFY(form);
        QGuiApplication::clipboard()->clear();

        // No text item holds the stored password before the check passed.
        QCOMPARE(h->textOf(QStringLiteral("ext_passwordInput")), QString());
        f.auth->passes = false;
        h->click(QStringLiteral("extensionPasswordShow"));
        QTRY_COMPARE(f.auth->reasons.size(), 1);
        QCOMPARE(f.auth->reasons.last(), QStringLiteral("Authenticate to view the SIP password of Ext 1001"));
        QTRY_VERIFY(!form->checking());
        QVERIFY(!form->passwordShown());
        h->click(QStringLiteral("extensionPasswordCopy"));
        QTRY_COMPARE(f.auth->reasons.size(), 2);
        QCOMPARE(f.auth->reasons.last(), QStringLiteral("Authenticate to copy the SIP password of Ext 1001"));
        QTRY_VERIFY(!form->checking());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(h->textOf(QStringLiteral("ext_passwordInput")), QString());

        // Copied while hidden, after the check, it is the stored one; the field stays empty.
        f.auth->passes = true;
        h->click(QStringLiteral("extensionPasswordCopy"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sip-1001-secret"));
        QCOMPARE(h->textOf(QStringLiteral("ext_passwordInput")), QString());
        QGuiApplication::clipboard()->clear();

        h->click(QStringLiteral("extensionPasswordShow"));
        QTRY_VERIFY(form->passwordShown());
        QCOMPARE(h->item(QStringLiteral("ext_passwordInput"))->property("echoMode").toInt(), 0); // Normal
        QCOMPARE(h->textOf(QStringLiteral("ext_passwordInput")), QStringLiteral("sip-1001-secret"));
        QVERIFY(!h->shown(QStringLiteral("ext_passwordKeptBack")));
        // Shown, it copies without a second check; hiding asks nothing.
        const int asked = int(f.auth->reasons.size());
        h->click(QStringLiteral("extensionPasswordCopy"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sip-1001-secret"));
        h->click(QStringLiteral("extensionPasswordShow"));
        QTRY_VERIFY(!form->passwordShown());
        QCOMPARE(int(f.auth->reasons.size()), asked);

        // A new one is made, fourteen characters, and shown.
        h->click(QStringLiteral("extensionPasswordNew"));
        QTRY_VERIFY(form->passwordShown());
        QCOMPARE(form->password().size(), 14);
        QVERIFY(form->password() != QStringLiteral("sip-1001-secret"));
        QCOMPARE(h->textOf(QStringLiteral("ext_passwordInput")), form->password());
        QCOMPARE(int(f.auth->reasons.size()), asked);
    }

    // Every control is reached with Tab, and Enter on the button saves.
    void keyboardReachesTheForm()
    {
        QVERIFY(h->signInAndShow());
        answerWrites();
        QVERIFY(formOf(h->openExtension(QVariant::fromValue(h->extension(QStringLiteral("1002"))))));
        for (const char* name : {"ext_nameInput", "extensionCallerIdInput", "ext_passwordInput", "extensionPasswordShow",
                                 "copyButton", "extensionPasswordNew", "extensionPinInput", "extensionSignInDetails",
                                 "extensionRecordingBox", "extensionForwardInput", "extensionDnd",
                                 "extensionAdvancedToggle", "deleteButton", "formSheetSubmit", "sheetHeaderClose"})
            QVERIFY2(tabTo(h->window.get(), QString::fromLatin1(name)), name);
        // Space opens the folded part; its switches follow in Tab order.
        QVERIFY(tabTo(h->window.get(), QStringLiteral("extensionAdvancedToggle")));
        pressKey(h->window.get(), Qt::Key_Space);
        QTRY_VERIFY(h->shown(QStringLiteral("extensionActive")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("extensionActive")));
        pressKey(h->window.get(), Qt::Key_Space);
        QVERIFY(tabTo(h->window.get(), QStringLiteral("formSheetSubmit")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/extensions/ext_1002")), 1);
        QCOMPARE(extensionText(lastBody("PUT", QStringLiteral("/api/extensions/ext_1002")), "status"), QStringLiteral("suspended"));
        QTRY_VERIFY(!sheetShown());
    }

    // The sign-in details: username, server and PIN to copy, the password behind the check,
    // "Copy all", and the reset that shows the new password.
    void signInDetails()
    {
        QVERIFY(h->signInAndShow());
        protectSensitiveActions();
        answerWrites();
        // Opened from the extension sheet, over it.
        QObject* formSheet = h->openExtension(QVariant::fromValue(h->extension(QStringLiteral("1001"))));
        QVERIFY(formOf(formSheet));
        h->click(QStringLiteral("extensionSignInDetails"));
        QObject* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            sheet = h->window->findChild<QObject*>(QStringLiteral("extensionCredentialsSheet"));
            return sheet && sheet->property("opened").toBool();
        }, 5000));
        auto* details = sheet->findChild<ExtensionCredentialsSheetState*>();
        QVERIFY(details);
        QVERIFY(sheetShown());
        QCOMPARE(h->textOf(QStringLiteral("credentialUsernameValue")), QStringLiteral("1001"));
        QCOMPARE(h->textOf(QStringLiteral("credentialServerValue")), QStringLiteral("sip.northwind.test"));
        QCOMPARE(h->textOf(QStringLiteral("credentialPasswordValue")), QString(12, QChar(0x2022)));
        QCOMPARE(h->textOf(QStringLiteral("credentialPinValue")), QStringLiteral("4821"));
        QCOMPARE(details->subtitle(), QString::fromUtf8("Avery Admin \u00B7 Extension 1001"));

        // The username copies at once; the password and "Copy all" after the check.
        h->click(QStringLiteral("credentialUsernameCopy"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1001"));
        QVERIFY(f.auth->reasons.isEmpty());
        h->click(QStringLiteral("credentialsCopyAll"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("Username: 1001\nServer: sip.northwind.test\nPassword: sip-1001-secret"));
        QCOMPARE(f.auth->reasons, QStringList{QStringLiteral("Authenticate to copy the SIP password of Ext 1001")});
        h->click(QStringLiteral("credentialPasswordShow"));
        QTRY_COMPARE(h->textOf(QStringLiteral("credentialPasswordValue")), QStringLiteral("sip-1001-secret"));

        // Reset: the dialog, the check, the request; the new password shows.
        f.service->on("PUT", QStringLiteral("/api/extensions/ext_1001"), Reply::json(Json{{"ok", true}}));
        h->click(QStringLiteral("credentialsReset"));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteTitle")), QStringLiteral("Reset the password?"));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteWarning")),
                 QStringLiteral("Phones using the old password stop working until you enter the new one."));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteAction")), QStringLiteral("Reset"));
        h->click(QStringLiteral("confirmDeleteAction"));
        QTRY_COMPARE(f.service->countOf("PUT", QStringLiteral("/api/extensions/ext_1001")), 1);
        QTRY_VERIFY(!details->resetting());
        QCOMPARE(f.auth->reasons.last(), QStringLiteral("Authenticate to reset the SIP password of Ext 1001"));
        const QString sent = extensionText(lastBody("PUT", QStringLiteral("/api/extensions/ext_1001")), "sip_password");
        QCOMPARE(sent.size(), 14);
        QCOMPARE(h->textOf(QStringLiteral("credentialsResult")), QStringLiteral("Reset SIP password for Ext 1001."));
        QCOMPARE(h->textOf(QStringLiteral("credentialPasswordValue")), sent);
        h->click(QStringLiteral("credentialsCopyAll"));
        QTRY_VERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("Password: ") + sent));
        // The sheet stays; the extension sheet beneath it too.
        QVERIFY(sheetShown("extensionCredentialsSheet"));
        QVERIFY(sheetShown());
    }

    // Without a stored password: the hint, no show or copy buttons, "Copy all" without it;
    // no PIN row without a PIN; a refused reset keeps the old state and says why.
    void signInDetailsWithoutSecrets()
    {
        QVERIFY(h->signInAndShow());
        protectSensitiveActions();
        QObject* sheet = h->openCredentials(h->extension(QStringLiteral("1003")));
        QVERIFY(sheet);
        auto* details = sheet->findChild<ExtensionCredentialsSheetState*>();
        QVERIFY(details);
        QCOMPARE(h->textOf(QStringLiteral("credentialPasswordValue")), QStringLiteral("Not shown. Reset to get a new one."));
        QVERIFY(!h->shown(QStringLiteral("credentialPasswordShow")));
        QVERIFY(!h->shown(QStringLiteral("credentialPasswordCopy")));
        QVERIFY(!h->shown(QStringLiteral("credentialPin")));
        h->click(QStringLiteral("credentialsCopyAll"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Username: 1003\nServer: sip.northwind.test"));
        QVERIFY(f.auth->reasons.isEmpty());

        f.service->on("PUT", QStringLiteral("/api/extensions/ext_1003"),
                      Reply::json(500, Json{{"error", "Provisioning is paused for maintenance."}}));
        details->resetPassword();
        QTRY_VERIFY(!details->resetting());
        QCOMPARE(h->textOf(QStringLiteral("credentialsResult")), QStringLiteral("Provisioning is paused for maintenance."));
        QCOMPARE(details->password(), QString());
        QCOMPARE(h->textOf(QStringLiteral("credentialPasswordValue")), QStringLiteral("Not shown. Reset to get a new one."));

        // A refused check sends nothing.
        f.auth->passes = false;
        details->resetPassword();
        QTRY_VERIFY(!details->resetting());
        QCOMPARE(f.service->countOf("PUT", QStringLiteral("/api/extensions/ext_1003")), 1);
    }

    void signInText()
    {
        PbxExtension e;
        e.extensionNumber = QStringLiteral("1001");
        e.domain = QStringLiteral("sip.northwind.test");
        QCOMPARE(ExtensionCredentialsSheetState::_signInText(e, QString()),
                 QStringLiteral("Username: 1001\nServer: sip.northwind.test"));
        QCOMPARE(ExtensionCredentialsSheetState::_signInText(e, QStringLiteral("pw")),
                 QStringLiteral("Username: 1001\nServer: sip.northwind.test\nPassword: pw"));
        for (int i = 0; i < 200; ++i) {
            const QString pin = ExtensionFormSheetState::_randomPin();
            QVERIFY2(pin.size() == 6 && pin.toInt() >= 100000 && pin.toInt() <= 999999, qPrintable(pin));
        }
    }
};

QUORVEX_TEST_MAIN(TestExtensionFormSheet)
#include "tst_extension_form_sheet.moc"
