// The Me tab and what it opens: the account-security sheets and dialogs and the softphone
// settings with each of its dialogs, driven through their state objects.

#include "screenshots/scenes.h"

#include "sample-service/sample_totp.h"
#include "screens/settings/active_devices_sheet_state.h"
#include "screens/settings/change_password_sheet_state.h"
#include "screens/settings/settings_tab_state.h"
#include "screens/settings/two_factor_sheet_state.h"
#include "screens/softphone/softphone_settings_sheet_state.h"
#include "support/qml_harness.h"

#include <QCoroTask>

namespace quorvex::shots {

namespace {

// Builds the table of Me-tab screenshot scenes, pairing a scene name and sign-in with a step that
// drives the live window into the state to be pictured. The helpers above the table open a group,
// sheet or dialog through its QML item or function, then hand back the state object so that a step
// can start work on it and wait for it to settle. Steps share no variables: each gets the window
// and tab as arguments, finds what it needs by type or object name, and returns false when
// something it depends on is missing.
bool call(QQuickItem* tab, const char* function)
{
    // An untyped QML function returns a QVariant, so the invocation has to supply one to match.
    // The value is dropped: the result says whether the function could be invoked, not what it
    // answered.
    QVariant ignored;
    return QMetaObject::invokeMethod(tab, function, Q_RETURN_ARG(QVariant, ignored));
}

// Brings a group's header row near the top of the scroll area and clicks it. True means that the
// row was found and clicked; the group's state afterwards is not read back.
bool expand(QQuickWindow* window, const char* group)
{
    QQuickItem* row = testing::findItem(window, QString::fromLatin1(group) + QStringLiteral("Row"));
    if (!row)
        return false;
    QQuickItem* list = testing::findItem(window, QStringLiteral("settingsScroll"));
    // Mapping into the content item gives a position that doesn't depend on the current scroll. A
    // row at y 600 sets contentY to 584, leaving it 16 pixels below the top edge.
    list->setProperty("contentY", row->mapToItem(list->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 16);
    // Lets the event loop apply the scroll before the row is clicked at its new place.
    QTest::qWait(50);
    testing::clickItem(window, row);
    return true;
}

// The two-step sheet open with a set-up from the service; null when it could not be had.
TwoFactorSheetState* twoFactorSetUp(QQuickWindow* window, QQuickItem* tab)
{
    if (!call(tab, "showTwoFactorSetupSheet"))
        return nullptr;
    auto* form = waitForChild<TwoFactorSheetState>(window);
    if (!form)
        return nullptr;
    form->startSetup();
    // Running out of time and a refused request end the same way here: hasSetup() decides, so
    // callers need to test just for null.
    waitFor([form] { return !form->busy(); }, 5000);
    return form->hasSetup() ? form : nullptr;
}

// The softphone settings opened from the Me tab's "Phone settings" row, on one tab, with
// a second account beside the workspace one; null when it did not open.
SoftphoneSettingsSheetState* openSoftphoneSettings(QQuickWindow* window, int tabIndex)
{
    QQuickItem* row = testing::findItem(window, QStringLiteral("phoneSettingsRow"));
    if (!row)
        return nullptr;
    testing::clickItem(window, row);
    auto* form = waitForChild<SoftphoneSettingsSheetState>(window);
    if (!form)
        return nullptr;
    SipAccountProfile branch;
    branch.id = QStringLiteral("sip_branch_2001");
    branch.label = QStringLiteral("UK Branch Desk");
    branch.wssUrl = QStringLiteral("wss://uk.sample.quorvex.test/sip-ws");
    branch.domain = QStringLiteral("uk.sample.quorvex.test");
    branch.extensionNumber = QStringLiteral("2001");
    branch.password = QStringLiteral("branch-2001");
    branch.displayName = QStringLiteral("Front Desk UK");
    // Blocks on the coroutine while events keep running, so the add has finished before the tab is
    // chosen and the caller gets the form.
    QCoro::waitFor(form->controller()->addOrUpdateSipProfile(branch, false));
    form->setTabIndex(tabIndex);
    return form;
}

// Calls a function of the softphone sheet (one of its dialog openers).
bool callSoftphoneSheet(QQuickWindow* window, const char* function)
{
    // The sheet is looked up by object name, so openSoftphoneSettings() has to run first; without
    // a sheet the result is false.
    QObject* sheet = window->findChild<QObject*>(QStringLiteral("softphoneSettingsSheet"));
    QVariant ignored;
    return sheet && QMetaObject::invokeMethod(sheet, function, Q_RETURN_ARG(QVariant, ignored));
}

} // namespace

QList<MeScene> meScenes()
{
    const char* agent = "agent@sample.quorvex.test";
    const char* agentPw = "sample-agent-1";
    const char* admin = "admin@sample.quorvex.test";
    const char* adminPw = "sample-admin-1";
    // For scenes that picture the tab just as it stands after sign-in.
    const auto nothing = [](QQuickWindow*, QQuickItem*) { return true; };
    return {
        {"me-agent", agent, agentPw, nothing},
        {"me-admin", admin, adminPw, nothing},
        {"me-settings", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) { return expand(w, "appearanceGroup") && expand(w, "securityGroup"); }},
        // The keyboard's focus ring on a switch row of the open security group.
        {"me-keyboard", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             if (!expand(w, "securityGroup"))
                 return false;
             QTest::qWait(100);
             // An item gets active focus only while its window is active, so this comes before the
             // focus call.
             w->requestActivate();
             QQuickItem* row = testing::findItem(w, QStringLiteral("keepSignedInRowTap"));
             if (!row)
                 return false;
             // The focus reason matters: Qt Quick Controls set visualFocus for keyboard reasons
             // such as Tab, not for a mouse click or a plain forceActiveFocus(). The property is
             // then the scene's result.
             row->forceActiveFocus(Qt::TabFocusReason);
             return row->property("visualFocus").toBool();
         }},
        {"sheet-2fa-start", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) { return call(tab, "showTwoFactorSetupSheet") && waitForChild<TwoFactorSheetState>(w); }},
        {"sheet-2fa-setup", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) { return twoFactorSetUp(w, tab) != nullptr; }},
        {"sheet-2fa-codes", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) {
             auto* form = twoFactorSetUp(w, tab);
             if (!form)
                 return false;
             // The code is worked out from the secret just issued, for the current 30-second step.
             // Integer division keeps the step constant within its window: seconds 1700000010 to
             // 1700000039 all give 56666667.
             const QString code = sample::totpAt(form->secret(), QDateTime::currentSecsSinceEpoch() / 30);
             form->verifyAndEnable(code);
             waitFor([form] { return !form->busy(); }, 5000);
             // Backup codes are the evidence that enabling worked; a rejected code or a timeout
             // leaves the scene failed.
             return !form->backupCodes().isEmpty();
         }},
        {"sheet-devices", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) {
             if (!call(tab, "showActiveDevicesSheet"))
                 return false;
             auto* form = waitForChild<ActiveDevicesSheetState>(w);
             // Polls for up to 100 rounds of 20 ms, about two seconds. A null form ends the loop
             // at once and fails the return below.
             for (int i = 0; form && form->loading() && i < 100; ++i)
                 QTest::qWait(20);
             return form && !form->loading();
         }},
        {"sheet-password", agent, agentPw,
         [](QQuickWindow* w, QQuickItem* tab) {
             if (!call(tab, "showChangePasswordSheet"))
                 return false;
             QQuickItem* input = nullptr;
             // The sheet's fields may not exist right after the call, so the lookup is repeated
             // for about two seconds and stops at the first hit.
             for (int i = 0; !input && i < 100; ++i) {
                 QTest::qWait(20);
                 input = testing::findItem(w, QStringLiteral("newPasswordInput"));
             }
             if (!input)
                 return false;
             input->setProperty("text", QStringLiteral("harbourlights"));
             // Must match the password this scene signs in with. It is spelled out again because
             // the lambda captures nothing and can't see agentPw.
             testing::findItem(w, QStringLiteral("currentPasswordInput"))->setProperty("text", QStringLiteral("sample-agent-1"));
             testing::findItem(w, QStringLiteral("confirmPasswordInput"))->setProperty("text", QStringLiteral("harbourlights"));
             auto* form = w->findChild<ChangePasswordSheetState*>();
             if (!form)
                 return false;
             // submit() takes its values as arguments, so the fields filled above serve the
             // picture and both sets have to be kept alike. The outcome isn't tested: the scene
             // counts as ready once the form is idle or five seconds have passed.
             form->submit(QStringLiteral("sample-agent-1"), QStringLiteral("harbourlights"), QStringLiteral("harbourlights"));
             waitFor([form] { return !form->busy(); }, 5000);
             return true;
         }},
        {"softphone-accounts", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 0) != nullptr; }},
        {"softphone-audio", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = openSoftphoneSettings(w, 1);
             if (!form)
                 return false;
             form->writeSetting(QStringLiteral("autoAnswerEnabled"), true);
             // Waits for the written value to come back through settings(), so that the picture
             // shows the switch on.
             waitFor([form] { return form->settings().autoAnswerEnabled; }, 5000);
             return true;
         }},
        {"softphone-security", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 2) != nullptr; }},
        {"softphone-security-scrolled", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) {
             if (!openSoftphoneSettings(w, 2))
                 return false;
             // Gives the sheet time to lay out, since the scroll target below is computed from its
             // content height.
             QTest::qWait(300);
             QQuickItem* scroll = testing::findItem(w, QStringLiteral("softphoneSettingsScroll"));
             if (!scroll)
                 return false;
             // Scrolls to the very end: content 900 high in a 600 high view gives 300. Content
             // shorter than the view would give a negative offset, which max() holds at 0.
             scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
             return true;
         }},
        {"dialog-sip-account", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = openSoftphoneSettings(w, 0);
             if (!form)
                 return false;
             // The empty QVariant means no existing profile is handed to the dialog.
             form->requestProfileDialog(QVariant());
             return true;
         }},
        {"dialog-provision-import", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 0) && callSoftphoneSheet(w, "openImportDialog"); }},
        {"dialog-provision-qr", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = openSoftphoneSettings(w, 0);
             if (!form)
                 return false;
             form->showProvisionQr();
             return true;
         }},
        {"dialog-agora-setup", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) { return openSoftphoneSettings(w, 2) && callSoftphoneSheet(w, "openAgoraDialog"); }},
        {"dialog-sign-out", agent, agentPw,
         [](QQuickWindow* w, QQuickItem*) {
             // Opens the dialog directly by object name, without clicking through the tab.
             QObject* dialog = w->findChild<QObject*>(QStringLiteral("signOutDialog"));
             return dialog && QMetaObject::invokeMethod(dialog, "open");
         }},
        {"dialog-delete", admin, adminPw,
         [](QQuickWindow* w, QQuickItem*) {
             auto* form = w->findChild<SettingsTabState*>();
             if (!form)
                 return false;
             form->startDelete();
             QQuickItem* input = testing::findItem(w, QStringLiteral("deletePasswordInput"));
             if (!input)
                 return false;
             input->setProperty("text", QStringLiteral("not-my-password"));
             // Deliberately not the password used to sign in, because the scene pictures the
             // dialog with its error showing.
             form->deletePermanently(QStringLiteral("not-my-password"));
             // Idle alone would also be true before the request gets going, so the wait asks for
             // an error text as well.
             waitFor([form] { return !form->deleteBusy() && !form->deleteError().isEmpty(); }, 5000);
             return true;
         }},
    };
}

} // namespace quorvex::shots
