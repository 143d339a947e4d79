// The phone system's scenes: the administration sheets (extension, phone menu, ring group,
// queue, phone number and the quick-create sheets), the PBX hub's tabs, the administration
// home and the More page.

#include "screenshots/scenes.h"

#include "controller/admin_area.h"
#include "controller/billing_area.h"
#include "screens/pbx/blacklist_form_sheet_state.h"
#include "screens/pbx/carrier_trunk_form_sheet_state.h"
#include "screens/pbx/conference_form_sheet_state.h"
#include "screens/pbx/create_outbound_route_sheet_state.h"
#include "screens/pbx/create_tenant_sheet_state.h"
#include "screens/pbx/did_form_sheet_state.h"
#include "screens/pbx/extension_credentials_sheet_state.h"
#include "screens/pbx/extension_form_sheet_state.h"
#include "screens/pbx/ivr_form_sheet_state.h"
#include "screens/pbx/queue_form_sheet_state.h"
#include "screens/pbx/recording_form_sheet_state.h"
#include "screens/pbx/ring_group_form_sheet_state.h"
#include "screens/pbx/time_condition_form_sheet_state.h"
#include "support/qml_harness.h"
#include "services/http_types.h"
#include "widgets/ui_kit.h"

#include <QCoroTask>

#include <algorithm>

namespace quorvex::shots {

namespace {

// ---- The administration sheets -------------------------------------------------------------

// An administration sheet opened over the shell as the PBX pages open it, once the phone
// system is loaded: with `argument` as the record it edits (the extension whose sign-in
// details the credentials sheet shows).
QObject* openPbxSheet(const Stage& stage, SheetCatalog::Sheet request, const QVariant& argument = QVariant())
{
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    // The load flag by itself would not do: it is also down before a first load has started, so
    // the wait asks for a non-empty extension list as well. A workspace without extensions
    // therefore runs into the 5000 ms limit and yields null, as does a window without the shell.
    if (!shell || !waitFor([&] { return !stage.controller->admin()->pbxHubLoading() && !stage.controller->admin()->extensions().isEmpty(); }, 5000))
        return nullptr;
    // The controller goes in as a plain QObject pointer, so the variant's type is QObject* and not
    // the controller's own class.
    QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller)}};
    // An invalid argument adds no property, so the sheet opens as it does for a new record. That
    // is also the outcome when pbxRecord finds no match: the id given by an edit scene has to
    // exist in the controller's list for the sheet to show that record.
    if (argument.isValid())
        properties.insert(request == SheetCatalog::ExtensionCredentials ? QStringLiteral("extension") : QStringLiteral("existing"),
                          argument);
    QObject* sheet = openSheet(shell, request, properties);
    // The sheet is returned whether or not it reported itself opened within the 3000 ms, so a
    // caller's pointer check proves that the sheet exists and not that its opening has ended. With
    // a null sheet the condition stays false, the wait runs its full time and null is returned.
    waitFor([sheet] { return sheet && sheet->property("opened").toBool(); }, 3000);
    return sheet;
}

// Finds the first record with this id and wraps a copy of it in a QVariant, the form in which
// openPbxSheet takes its argument. T needs an `id` that compares with a QString and must be a type
// QVariant can hold. Without a match, or with an empty list, the result is an invalid QVariant,
// which openPbxSheet treats as no argument.
template <class T>
QVariant pbxRecord(const QList<T>& list, const QString& id)
{
    for (const T& record : list)
        if (record.id == id)
            return QVariant::fromValue(record);
    return {};
}

// Scrolls the form so that the item named `name` is in view.
void revealInSheet(const Stage& stage, const char* name)
{
    // An item that is not found is passed over without a word: the scene goes on and still counts
    // as set up, only unscrolled. A renamed item in the sheet's QML thus shows as a picture at the
    // wrong scroll position and not as a failed scene.
    if (QQuickItem* item = findNamed(stage.window, QString::fromLatin1(name)))
        UiKit::reveal(item, 40);
}

} // namespace

// Each entry pairs a scene's name and settings with a function that brings the window into the
// wanted state and returns whether it got there. The functions work on the sheet's state object
// directly instead of typing into fields, so they depend on the names of the state's setters and,
// where they scroll or press, on the object names in the QML.
QList<RootScene> pbxScenes()
{
    return {
        {"extension-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The state object is looked up by its type among the sheet's descendants, so the
             // sheet stays its owner and the pointer is good for as long as the sheet lives. The
             // null check on the sheet comes first because findChild needs an object to be called
             // on.
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             // The form is filled in and left unsent: without a call to save() this scene sends no
             // new extension to the service.
             form->setName(QStringLiteral("Dana Cole"));
             form->setCallerId(QStringLiteral("+13125550142"));
             form->setRecordingPolicy(QStringLiteral("on_demand"));
             return true;
         }},
        {"extension-sheet-new-company", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             // openPbxSheet waits for the phone system's lists, while the companies belong to the
             // billing area, so they need a wait of their own before chooseTenant names one. The
             // size must exceed 1: one company keeps it waiting, two let it pass. A timeout does
             // not end the scene here; it goes on with the companies there are.
             waitFor([&] { return stage.controller->billing()->tenants().size() > 1; }, 5000);
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->chooseTenant(QStringLiteral("tnt_riverside"));
             form->setName(QStringLiteral("Dr. Felix Osei"));
             return true;
         }},
        {"extension-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1006")));
             // Nothing is changed in the form: finding the state object is the whole test, and the
             // picture shows the record as the sheet loaded it.
             return sheet && sheet->findChild<ExtensionFormSheetState*>();
         }},
        {"extension-sheet-edit-advanced", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1031")));
             if (!sheet || !sheet->findChild<ExtensionFormSheetState*>())
                 return false;
             // The folded part is opened through its property and not by a click, so its header
             // need not be in view. If the item is not found, the scene goes on with the part
             // closed.
             if (QQuickItem* advanced = findNamed(stage.window, QStringLiteral("extensionAdvanced")))
                 advanced->setProperty("open", true);
             // Lets the event loop run so that the opened part gets its place in the layout before
             // the next line scrolls. Scrolling at once could work from the positions the items
             // had while the part was still folded.
             QTest::qWait(100);
             revealInSheet(stage, "extensionDelete");
             return true;
         }},
        // The delete's confirmation over the sheet that asks, sized by the window.
        {"extension-sheet-delete-confirm", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1009")));
             if (!sheet || !sheet->findChild<ExtensionFormSheetState*>())
                 return false;
             revealInSheet(stage, "extensionDelete");
             QQuickItem* button = findNamed(stage.window, QStringLiteral("deleteButton"));
             if (!button)
                 return false;
             // Emits the button's signal by name, with no mouse event, so whatever is connected to
             // it runs regardless of where the button lies in the window.
             QMetaObject::invokeMethod(button, "clicked");
             // The confirmation's own button serves as the sign that the dialog is up, and its
             // absence after 5000 ms fails the scene. The button is not pressed, so the extension
             // is not deleted.
             return waitFor([&stage] { return findNamed(stage.window, QStringLiteral("confirmDeleteAction")) != nullptr; }, 5000);
         }},
        // The service refuses the number: the sheet stays with what was typed.
        {"extension-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->setName(QStringLiteral("Dana Cole"));
             form->setNumber(QStringLiteral("1002"));
             form->save();
             // save() returns before the service has answered, so the picture has to wait for
             // saving() to drop. The outcome of the wait is not passed on: the scene returns true
             // after a timeout too, and it does not test that a refusal came back.
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
        {"extension-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionForm);
             auto* form = sheet ? sheet->findChild<ExtensionFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->setName(QStringLiteral("Dana Cole"));
             form->setPassword(QStringLiteral("dana12"));
             // Unlike the refused scene, this one does not wait for saving() to drop: the picture
             // is taken from the form as save() leaves it.
             form->save();
             return true;
         }},
        {"sign-in-details", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // For this sheet openPbxSheet hands the record over as `extension`, where the form
             // sheets receive theirs as `existing`.
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1002")));
             return sheet && sheet->findChild<ExtensionCredentialsSheetState*>();
         }},
        // After a reset: the new password in clear and the answer under the button.
        {"sign-in-details-reset", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1013")));
             auto* details = sheet ? sheet->findChild<ExtensionCredentialsSheetState*>() : nullptr;
             if (!details)
                 return false;
             // Calls the reset on the state object itself, which passes by the confirmation that a
             // press of the reset button brings up; the next scene shows that step.
             details->resetPassword();
             // Both halves are needed. resetting() is down before the reset starts as well as
             // after it, so the non-empty result is what shows that an answer has come. Here the
             // wait's outcome is the scene's outcome, and no answer within 5000 ms fails it.
             return waitFor([details] { return !details->resetting() && !details->result().isEmpty(); }, 5000);
         }},
        // The reset's confirmation over the sign-in details.
        {"sign-in-details-reset-confirm", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials,
                                           pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1013")));
             // The search runs over the window, so it is tried only once the sheet is known to
             // exist; a missing sheet and a missing button both end in the same null check.
             QQuickItem* reset = sheet ? findNamed(stage.window, QStringLiteral("credentialsReset")) : nullptr;
             if (!reset)
                 return false;
             QMetaObject::invokeMethod(reset, "clicked");
             // Stops at the open confirmation without accepting it, so the password stays as it
             // is.
             return waitFor([&stage] { return findNamed(stage.window, QStringLiteral("confirmDeleteAction")) != nullptr; }, 5000);
         }},
        // The service sent no password and the extension has no PIN.
        {"sign-in-details-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The check has to come before the value is taken out: value<PbxExtension>() on an
             // invalid QVariant gives a default-built extension, and the sheet would then open on
             // a blank record instead of the scene failing.
             QVariant lobby = pbxRecord(stage.controller->admin()->extensions(), QStringLiteral("ext_1035"));
             if (!lobby.isValid())
                 return false;
             PbxExtension extension = lobby.value<PbxExtension>();
             // Clears the password in a local copy of the record. The extension in the
             // controller's list keeps its own, so the lists are unchanged by this scene.
             extension.sipPassword.clear();
             QObject* sheet = openPbxSheet(stage, SheetCatalog::ExtensionCredentials, QVariant::fromValue(extension));
             return sheet != nullptr;
         }},
        {"ivr-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::IvrForm);
             auto* form = sheet ? sheet->findChild<IvrFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             form->setName(QStringLiteral("Holiday Menu"));
             form->setSoundFile(QStringLiteral("ivr/northwind-holiday.wav"));
             // Index 0 is used before any addKey(), so a new form has to start with at least one
             // key row. That first key keeps the action the form gave it and receives a target
             // alone.
             form->keys()->at(0)->setTarget(QStringLiteral("1001"));
             // A row has to be added before its index is used, since at() beyond the end is not
             // allowed. The code counts on new rows going to the end: the first addKey() makes
             // index 1, which becomes the voicemail key, and the second makes index 2, the
             // transfer key. For both, the action is picked before the target is set.
             form->addKey();
             form->pickAction(form->keys()->at(1), QStringLiteral("voicemail"));
             form->keys()->at(1)->setTarget(QStringLiteral("1001"));
             form->addKey();
             form->pickAction(form->keys()->at(2), QStringLiteral("transfer"));
             form->keys()->at(2)->setTarget(QStringLiteral("+13125550911"));
             return true;
         }},
        {"ivr-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::IvrForm,
                                           pbxRecord(stage.controller->admin()->ivrs(), QStringLiteral("ivr_main")));
             if (!sheet || !sheet->findChild<IvrFormSheetState*>())
                 return false;
             // Gives the key cards of the freshly opened sheet time to be created and laid out, so
             // that there is an item to find and a position to scroll to.
             QTest::qWait(100);
             revealInSheet(stage, "keyCard2");
             return true;
         }},
        {"ivr-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             QObject* sheet = openPbxSheet(stage, SheetCatalog::IvrForm,
                                           pbxRecord(stage.controller->admin()->ivrs(), QStringLiteral("ivr_billing")));
             auto* form = sheet ? sheet->findChild<IvrFormSheetState*>() : nullptr;
             if (!form)
                 return false;
             // Index 3 is the fourth key, so the record `ivr_billing` must keep at least four keys
             // for this scene to work.
             form->pickKey(form->keys()->at(3), QStringLiteral("1"));
             form->save();
             // The pause after save() lets whatever it changed in the form take its place in the
             // layout, so the scroll that follows uses the new positions.
             QTest::qWait(100);
             revealInSheet(stage, "keyCard3");
             return true;
         }},
    };
}

namespace {

// ---- The ring group, queue and phone number sheets -----------------------------------------

template <class State>
State* pbxForm(const Stage& stage, SheetCatalog::Sheet request, const QVariant& record = QVariant())
{
    // Opens the sheet and finds its state in one step. A phone system that did not load, a sheet
    // that did not open and a sheet without a state of type `State` all come back as null, so the
    // scenes below need a single check.
    QObject* sheet = openPbxSheet(stage, request, record);
    return sheet ? sheet->findChild<State*>() : nullptr;
}

// Opens the folded part of a form and scrolls it into view.
void openExpander(const Stage& stage, const char* name, const char* reveal)
{
    // A missing expander is skipped, and the pause and the scroll still take place.
    if (QQuickItem* expander = findNamed(stage.window, QString::fromLatin1(name)))
        expander->setProperty("open", true);
    // The opened part needs a turn of the event loop to be laid out; until then the item to reveal
    // may not have its final position.
    QTest::qWait(100);
    revealInSheet(stage, reveal);
}

} // namespace

// The scenes stop at different points. Some leave the form as opened or filled in and unsent; the
// `problem` ones call save() and take the form as that call leaves it; the `refused` ones also
// wait for saving() to drop, so that the service's answer is in the picture. A new scene should
// pick its ending by what it has to show.
QList<RootScene> pbxRoutingScenes()
{
    return {
        {"ring-group-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(stage, SheetCatalog::RingGroupForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Hygiene Team"));
             // Members are given as extension numbers such as 1008, not as record ids such as
             // ext_1006, and the fallback target takes the same form. Their order is kept as
             // listed.
             form->setMembers({QStringLiteral("1008"), QStringLiteral("1013"), QStringLiteral("1015")});
             form->setStrategy(QStringLiteral("sequential"));
             form->setFallbackTarget(QStringLiteral("1008"));
             return true;
         }},
        {"ring-group-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(
                 stage, SheetCatalog::RingGroupForm, pbxRecord(stage.controller->admin()->ringGroups(), QStringLiteral("rg_on_call")));
             if (!form)
                 return false;
             // The pause lets the loaded record settle into the form's layout before the scroll to
             // the target field.
             QTest::qWait(100);
             revealInSheet(stage, "ringGroupTarget");
             return true;
         }},
        {"ring-group-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(stage, SheetCatalog::RingGroupForm);
             if (!form)
                 return false;
             // The name is the one field filled in before save(): no members are picked, in
             // contrast to the scene for a new ring group above.
             form->setName(QStringLiteral("Hygiene Team"));
             form->save();
             return true;
         }},
        // The service refuses a number in use: the sheet stays with what was picked.
        {"ring-group-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<RingGroupFormSheetState>(stage, SheetCatalog::RingGroupForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Front Office"));
             form->setNumber(QStringLiteral("600"));
             form->setMembers({QStringLiteral("1002"), QStringLiteral("1035")});
             form->save();
             // Holds the picture back until the answer is in. The scene returns true even if
             // saving() is still up after 5000 ms.
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
        {"queue-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Orthodontics"));
             form->setAgents({QStringLiteral("1026"), QStringLiteral("1027"), QStringLiteral("1029")});
             form->setCallBack(true);
             // The overflow type says what kind of destination the target is, so 1001 is to be
             // read as an extension here. The type is set first and the target after it.
             form->setOverflowType(QStringLiteral("extension"));
             form->setOverflowTarget(QStringLiteral("1001"));
             return true;
         }},
        {"queue-sheet-new-advanced", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Orthodontics"));
             form->setAgents({QStringLiteral("1026"), QStringLiteral("1027")});
             form->setBackupAgents({QStringLiteral("1001"), QStringLiteral("1002")});
             // The delay is handed over as text, as a person would type it, so turning it into a
             // number is left to the form.
             form->setBackupDelayText(QStringLiteral("45"));
             openExpander(stage, "queueAdvanced", "queueAnswerGoal");
             return true;
         }},
        {"queue-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm,
                                                 pbxRecord(stage.controller->admin()->queues(), QStringLiteral("q_front_desk")))
                 != nullptr;
         }},
        {"queue-sheet-edit-advanced", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The pointer is used for the check alone: the scene edits nothing in the record and
             // goes straight on to the folded part.
             if (!pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm,
                                               pbxRecord(stage.controller->admin()->queues(), QStringLiteral("q_emergency"))))
                 return false;
             openExpander(stage, "queueAdvanced", "queueDelete");
             return true;
         }},
        {"queue-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm,
                                                       pbxRecord(stage.controller->admin()->queues(), QStringLiteral("q_billing")));
             if (!form)
                 return false;
             // Changes one field of an existing queue and leaves the others as loaded, so what
             // save() reports comes from this text or from the record itself.
             form->setLongestWaitText(QStringLiteral("5"));
             form->save();
             // Gives the layout time to follow what save() changed before the field is scrolled
             // into view; otherwise the scroll could aim at where the field was before.
             QTest::qWait(100);
             revealInSheet(stage, "queueLongestWait");
             return true;
         }},
        {"queue-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<QueueFormSheetState>(stage, SheetCatalog::QueueForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Front Desk Overflow"));
             form->setNumber(QStringLiteral("500"));
             form->setAgents({QStringLiteral("1010")});
             form->save();
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
        {"did-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm);
             if (!form)
                 return false;
             form->setPhoneNumber(QStringLiteral("+13125550177"));
             // The routing type comes first because it gives the target its meaning: with `queue`,
             // 504 is a queue's number and not the record id by which pbxRecord looks queues up.
             form->setRoutingType(QStringLiteral("queue"));
             form->setTarget(QStringLiteral("504"));
             return true;
         }},
        // The platform administrator: the companies, the price per minute, and a company
        // with no ring groups yet.
        {"did-sheet-new-company", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             // This scene waits for more than two companies where the others are content with more
             // than one: two keep it waiting, three let it pass. Running out of time does not fail
             // it, and chooseTenant is then called with the companies loaded so far.
             waitFor([&] { return stage.controller->billing()->tenants().size() > 2; }, 5000);
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm);
             if (!form)
                 return false;
             // No target is set after the ring group type, so the picture shows the form with its
             // target as the form itself leaves it.
             form->chooseTenant(QStringLiteral("tnt_harbor"));
             form->setPhoneNumber(QStringLiteral("+16195550140"));
             form->setRoutingType(QStringLiteral("ring_group"));
             form->setRateText(QStringLiteral("0.0095"));
             return true;
         }},
        {"did-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm,
                                               pbxRecord(stage.controller->admin()->dids(), QStringLiteral("did_lakeside")))
                 != nullptr;
         }},
        {"did-sheet-edit-agent", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             return pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm,
                                               pbxRecord(stage.controller->admin()->dids(), QStringLiteral("did_booking_ai")))
                 != nullptr;
         }},
        {"did-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm,
                                                     pbxRecord(stage.controller->admin()->dids(), QStringLiteral("did_main")));
             if (!form)
                 return false;
             // The existing number is switched to another routing type and saved at once, with no
             // target chosen for the new type.
             form->setRoutingType(QStringLiteral("ivr"));
             form->save();
             return true;
         }},
        {"did-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = pbxForm<DidFormSheetState>(stage, SheetCatalog::DidForm);
             if (!form)
                 return false;
             form->setPhoneNumber(QStringLiteral("+13125550142"));
             // No routing type is set here, so the target 1007 goes with the type a new form
             // starts with. A change to that default would change what this scene sends.
             form->setTarget(QStringLiteral("1007"));
             form->save();
             waitFor([form] { return !form->saving(); }, 5000);
             return true;
         }},
    };
}

namespace {

// ---- The quick-create sheets of the phone system ---------------------------------------------

// The sheet's state of type `State`, opened by its request.
template <class State>
State* openQuickSheet(const Stage& stage, SheetCatalog::Sheet request, const QVariant& argument = QVariant())
{
    // Takes the same steps as pbxForm, with the same single null for each kind of failure.
    QObject* sheet = openPbxSheet(stage, request, argument);
    return sheet ? sheet->findChild<State*>() : nullptr;
}

// Sends the form and waits for the service's answer.
template <class State>
bool saveAndWait(State* form)
{
    form->save();
    // True means that saving() dropped within 5000 ms and no more: an accepted form, a refused one
    // and one that save() did not send all give the same answer. Scenes that return this value do
    // fail on a timeout, unlike the earlier ones that wait for saving() and then return true
    // regardless.
    return waitFor([form] { return !form->saving(); }, 5000);
}

} // namespace

// Scenes that need the service's answer end in saveAndWait; those that show the form's own
// reaction call save() and return at once; the rest leave the form unsent.
QList<RootScene> quickSheetScenes()
{
    return {
        {"company-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CreateTenantSheetState>(stage, SheetCatalog::CreateTenant);
             if (!form)
                 return false;
             form->setCompanyName(QStringLiteral("Blue Harbor Physiotherapy"));
             form->setDomain(QStringLiteral("blueharbor.quorvex.cloud"));
             form->setBillingType(QStringLiteral("postpaid"));
             // The wallet is set as text, so the field shows the digits as written, with both
             // decimals.
             form->setWallet(QStringLiteral("250.00"));
             return true;
         }},
        // A negative wallet is refused with the field's message.
        {"company-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kReseller,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CreateTenantSheetState>(stage, SheetCatalog::CreateTenant);
             if (!form)
                 return false;
             form->setCompanyName(QStringLiteral("Lakeview Orthodontics"));
             form->setDomain(QStringLiteral("lakeview.quorvex.cloud"));
             form->setWallet(QStringLiteral("-250"));
             // The picture needs no answer from the service, so there is no wait after this call.
             form->save();
             return true;
         }},
        {"blacklist-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<BlacklistFormSheetState>(stage, SheetCatalog::BlacklistForm);
             if (!form)
                 return false;
             form->setNumberOrPrefix(QStringLiteral("+1976"));
             form->setDirection(QStringLiteral("outbound"));
             form->setReason(QStringLiteral("Premium-rate chat lines"));
             return true;
         }},
        // The service already holds a rule for the prefix: its words stay in the sheet.
        {"blacklist-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<BlacklistFormSheetState>(stage, SheetCatalog::BlacklistForm);
             if (!form)
                 return false;
             // Just the prefix is set; direction and reason stay as the new form has them, and
             // they go out with the rule that way.
             form->setNumberOrPrefix(QStringLiteral("+1900"));
             return saveAndWait(form);
         }},
        {"trunk-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CarrierTrunkFormSheetState>(stage, SheetCatalog::CarrierTrunkForm);
             if (!form)
                 return false;
             // What is not set here, in this scene as in its neighbours, stays as the form starts
             // out. New defaults in the form therefore change this picture too.
             form->setPort(QStringLiteral("5061"));
             form->setTransport(QStringLiteral("tls"));
             form->setUsername(QStringLiteral("northwind-london"));
             form->setPassword(QStringLiteral("sample-trunk-secret-3"));
             form->setFromDomain(QStringLiteral("northwind.sample.quorvex.test"));
             form->setRegisterRequired(true);
             form->setSrtpEnabled(true);
             return true;
         }},
        {"route-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) {
             // The companies are loaded apart from the phone system's data that openPbxSheet waits
             // for, so the sheet is held back until at least two are there or 5000 ms have passed.
             waitFor([&] { return stage.controller->billing()->tenants().size() > 1; }, 5000);
             auto* form = openQuickSheet<CreateOutboundRouteSheetState>(stage, SheetCatalog::OutboundRouteForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("UK Mobiles"));
             form->setDialPrefix(QStringLiteral("+447"));
             // The backup trunk is chosen by its displayed name and not by an id, so the text has
             // to match a trunk's name as it stands.
             form->setBackupTrunk(QStringLiteral("Bandwidth Backup"));
             form->setOutboundCid(QStringLiteral("+442071234567"));
             form->setPinRequired(true);
             return true;
         }},
        // The prefix is taken: the service's words stay in the sheet with what was typed.
        {"route-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<CreateOutboundRouteSheetState>(stage, SheetCatalog::OutboundRouteForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("North America"));
             form->setDialPrefix(QStringLiteral("+1"));
             return saveAndWait(form);
         }},
        {"hours-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<TimeConditionFormSheetState>(stage, SheetCatalog::TimeConditionForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Thanksgiving Closure"));
             form->setTimezone(QStringLiteral("America/Chicago"));
             form->setSchedule(QStringLiteral("Nov 26-27 closed all day"));
             // The open type is set before the open target. The targets are menu names such as
             // Main Menu, whereas the IVR sheet's scenes look their menus up by ids such as
             // ivr_main.
             form->setOpenType(QStringLiteral("ivr"));
             form->setOpenTarget(QStringLiteral("Main Menu"));
             form->setClosedTarget(QStringLiteral("After-Hours Menu"));
             form->setHolidayMode(true);
             return true;
         }},
        {"recording-sheet", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return openQuickSheet<RecordingFormSheetState>(stage, SheetCatalog::RecordingForm) != nullptr;
         }},
        {"recording-sheet-problem", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<RecordingFormSheetState>(stage, SheetCatalog::RecordingForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Holiday Hours Notice"));
             form->setCategory(QStringLiteral("announcement"));
             // The length is text as well, which is how a negative value can reach the form at all
             // and be judged by save().
             form->setLength(QStringLiteral("-12"));
             form->save();
             return true;
         }},
        {"conference-sheet-new", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return openQuickSheet<ConferenceFormSheetState>(stage, SheetCatalog::ConferenceForm) != nullptr;
         }},
        // A room without a moderator PIN: the default one shows.
        {"conference-sheet-edit", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             return openQuickSheet<ConferenceFormSheetState>(
                        stage, SheetCatalog::ConferenceForm,
                        pbxRecord(stage.controller->admin()->conferences(), QStringLiteral("conf_clinical")))
                 != nullptr;
         }},
        {"conference-sheet-refused", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             auto* form = openQuickSheet<ConferenceFormSheetState>(stage, SheetCatalog::ConferenceForm);
             if (!form)
                 return false;
             form->setName(QStringLiteral("Board Room"));
             form->setRoomNumber(QStringLiteral("3000"));
             return saveAndWait(form);
         }},
    };
}

namespace {

// The PBX hub's four tabs, the administration home and the More page, as a company
// administrator and as the super administrator; a search that finds nothing, the opening
// hours with their switches and a removal's confirmation.
QObject* hubState(const Stage& stage)
{
    // The hub is looked up afresh on each call, because the page may come into being only after
    // the tab has been selected. Without the page, or without a `hub` property that holds an
    // object, the result is null. The object belongs to the page, so callers should not keep the
    // pointer across a change of tab.
    QQuickItem* page = findNamed(stage.window, QStringLiteral("pbxHubTab"));
    return page ? page->property("hub").value<QObject*>() : nullptr;
}

// Selects a tab, waits for its hub to finish loading and then, if a section is given, clicks that
// section's chip. True means that the hub was loaded and, where a chip was asked for, what
// clickFirst returned.
bool onHubSection(const Stage& stage, int tab, const char* section)
{
    stage.controller->setSelectedTab(tab);
    // A hub that does not exist yet counts as not ready, so the wait covers both the creation of
    // the page and its loading. Reading `loading` without the null check would fail in the moments
    // right after the tab change.
    if (!waitFor([&stage] { return hubState(stage) && !hubState(stage)->property("loading").toBool(); }, 10000))
        return false;
    // Null leaves the page on whichever section it shows by itself.
    if (!section)
        return true;
    // The click goes to a place in the window, so the chips need time to reach their final
    // position once loading has ended.
    QTest::qWait(300);
    // The name is put together from the prefix and the section: "tr" gives "pbxHubChip_tr". The
    // temporary string lives until the end of this statement, so its c_str() may be used during
    // the call but must not be kept by it.
    return clickFirst(stage.window, (std::string("pbxHubChip_") + section).c_str());
}

} // namespace

// Most entries take their function from one of the three small makers below, which differ in what
// they wait for: a loaded hub, a hub still loading, or nothing.
QList<RootScene> pbxHubScenes()
{
    const auto onTab = [](int tab, const char* section = nullptr) {
        // The tab and the section are captured by value because the returned function is called
        // after this one has ended. The section is a bare pointer, which holds up because the
        // scenes pass string literals; a pointer to a temporary string would not last.
        return [tab, section](const Stage& stage) { return onHubSection(stage, tab, section); };
    };
    const auto loadingOn = [](int tab) {
        return [tab](const Stage& stage) {
            // The reply has to be in place before the tab is selected, or the request could be
            // answered in the ordinary way first. While it is held back, the hub cannot finish its
            // load, so the loading state lasts long enough for a picture. The same held list
            // serves both tab 5 and tab 10.
            stage.service->on("GET", QStringLiteral("/api/blacklist"),
                              testing::Reply::held(testing::Reply::json(Json::array())));
            stage.controller->setSelectedTab(tab);
            // The reverse of the condition in onHubSection: the scene is ready once the hub is
            // seen loading, and it fails if that does not happen within 10000 ms.
            return waitFor([&stage] { return hubState(stage) && hubState(stage)->property("loading").toBool(); }, 10000);
        };
    };
    const auto onPage = [](int tab) {
        return [tab](const Stage& stage) {
            // There is no wait and no check here, so these scenes report success as soon as the
            // tab is selected. A page whose content arrives later has to rely on the wait of
            // whoever runs the scene.
            stage.controller->setSelectedTab(tab);
            return true;
        };
    };
    // The tab numbers are the controller's own indexes: 5, 9, 10 and 11 hold the hub and go
    // through the makers that look for it, while 8 and 12 go through onPage. If tabs are
    // renumbered, these entries and the direct onHubSection calls further down must follow.
    return {
        {"pbx-home-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onPage(8)},
        {"pbx-home-super", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onPage(8)},
        {"pbx-more-admin", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin, onPage(12)},
        {"pbx-more-super", Phase::Workspace, 700, {kWide, kNarrow}, kSuper, onPage(12)},
        {"pbx-hub-extensions-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(5)},
        {"pbx-hub-extensions-super", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(5)},
        {"pbx-hub-numbers-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(9)},
        {"pbx-hub-numbers-super", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(9)},
        {"pbx-hub-routing-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(10)},
        {"pbx-hub-routing-super-trunks", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(10, "tr")},
        {"pbx-hub-routing-hours", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(10, "tc")},
        {"pbx-hub-routing-blocked", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(10, "bl")},
        {"pbx-hub-queues-admin", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, onTab(11)},
        {"pbx-hub-queues-super-rooms", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, onTab(11, "conf")},
        // The page's reload under way (one list of it kept back): the bar runs over the gap
        // below the search while the rows the controller holds stay where they were.
        {"pbx-hub-extensions-loading", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin, loadingOn(5)},
        {"pbx-hub-routing-loading", Phase::Workspace, 900, {kWide, kNarrow}, kSuper, loadingOn(10)},
        // The extensions' answer passed the largest size read: the page says so above the
        // rows it held before.
        {"pbx-hub-extensions-too-large", Phase::Workspace, 900, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The body is one byte over the limit, so its size is what counts: a body of exactly
             // kMaxAnswerBytes would not exceed it. It consists of spaces because the content does
             // not matter for this case. The reply is set before the tab is opened, so a request
             // made by the page itself meets it too.
             stage.service->on("GET", QStringLiteral("/api/extensions"),
                               testing::Reply::text(200, QByteArray(kMaxAnswerBytes + 1, ' '), "application/json"));
             if (!onHubSection(stage, 5, nullptr))
                 return false;
             // Asks for the lists explicitly, so the scene does not depend on the tab change to
             // fetch them. The returned task is dropped and the work goes on in the event loop,
             // which the wait below keeps running.
             stage.controller->admin()->fetchPbxHubData(); // not awaited
             return waitFor([&stage] {
                 const QList<QQuickItem*> notices = testing::findItems(stage.window, QStringLiteral("listTooLargeNotice"));
                 // Several items can carry this name, and one can exist while hidden, so finding
                 // them is not enough: at least one must be visible. With no such item the list is
                 // empty, any_of gives false and the wait goes on, up to 20000 ms.
                 return std::any_of(notices.cbegin(), notices.cend(), [](const QQuickItem* n) { return n->isVisible(); });
             }, 20000);
         }},
        {"pbx-hub-search-empty", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             if (!onHubSection(stage, 11, "rg"))
                 return false;
             // setProperty returns true only if the hub declares a `query` property, so a renamed
             // property fails the scene instead of leaving an unfiltered list in the picture. The
             // pointer needs no check of its own, since onHubSection has just seen the hub.
             return hubState(stage)->setProperty("query", QStringLiteral("warehouse"));
         }},
        {"pbx-hub-unblock-dialog", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             if (!onHubSection(stage, 10, "bl"))
                 return false;
             // The chip click has only just switched the section, so its rows need time to be
             // created and placed before they are searched for and clicked.
             QTest::qWait(300);
             // The rows are the view's delegates: found through the item tree.
             std::function<QQuickItem*(QQuickItem*)> firstDelete = [&](QQuickItem* item) -> QQuickItem* {
                 // The search goes depth first and takes an item before its children. The name is
                 // matched by its beginning, because the part after the underscore differs from
                 // row to row. A hidden item is not taken. The function calls itself through the
                 // captured reference, which is why it is a named std::function and must not
                 // outlive this scope.
                 if (item->objectName().startsWith(QLatin1String("deleteButton_")) && item->isVisible())
                     return item;
                 for (QQuickItem* child : item->childItems())
                     if (QQuickItem* found = firstDelete(child))
                         return found;
                 // Null tells the caller one level up to go on with its next child; at the top it
                 // means that no row has a visible delete button, and the scene fails.
                 return nullptr;
             };
             // Starts from the window's root item, so the search covers the whole window and not
             // the hub page alone. The first match is first in the order of the item tree, which
             // need not be the order on the screen.
             QQuickItem* button = firstDelete(stage.window->contentItem());
             // This is a click on the item in the window, where the sheet scenes emit the button's
             // signal, so the button has to be in its final place. The result reflects the click;
             // the scene does not wait to see the dialog.
             return button && testing::clickItem(stage.window, button);
         }},
    };
}

} // namespace quorvex::shots
