// The workspace shell's scenes (administrator and agent, the network banner in each level, a
// floating error, the call-handling sheet) and the widget kit's parts on their own.

#include "screenshots/scenes.h"

#include "controller/billing_area.h"
#include "screens/shell/call_forwarding_sheet_state.h"

#include <QCoroTask>

namespace quorvex::shots {

namespace {

// The shell's call-handling sheet, opened as its pages open it.
CallForwardingSheetState* openCallForwarding(const Stage& stage)
{
    // The QML function is looked up by name at run time, so renaming it still compiles here.
    // invokeMethod then returns false and the caller gets nullptr, the same as for a missing
    // shell.
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell || !QMetaObject::invokeMethod(shell, "openCallForwarding"))
        return nullptr;
    QTest::qWait(50);
    // The search goes down the window's object tree by type and gives null if no form is there.
    // The form stays owned by that tree, so callers check the pointer and do not delete it.
    return stage.window->findChild<CallForwardingSheetState*>();
}

} // namespace

// Builds a table and runs nothing: the steps are stored as functions and act on the Stage they are
// later given. A step returns false when its scene could not be set up.
QList<RootScene> shellScenes()
{
    // onTab(10) gives back a step that selects tab 10 and reports success. The number is captured
    // by value because the step outlives the call that made it; a reference would point at a
    // parameter that is gone.
    const auto onTab = [](int tab) {
        return [tab](const Stage& stage) {
            stage.controller->setSelectedTab(tab);
            return true;
        };
    };
    // The values are matched by position: name, phase, a number, sizes, account, then a step and a
    // flag where a scene needs them. Values left off the end keep their defaults, so the first
    // scene has no step.
    return {
        {"shell-agent-home", Phase::Workspace, 700, {kWide, kMedium, kNarrow}, kAgent},
        {"shell-admin-call-routing", Phase::Workspace, 700, {kWide, kMedium, kNarrow}, kAdmin, onTab(10)},
        {"shell-agent-my-activity", Phase::Workspace, 700, {kWide, kNarrow}, kAgent, onTab(6)},
        {"shell-network-offline", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // makeController() replaces this monitor and starts it on Wi-Fi, so the change has to
             // go to the one current when the step runs. It comes before the tab is chosen, so the
             // page opens with the network already down.
             g_connectivity->change({ConnectivityKind::None});
             stage.controller->setSelectedTab(8);
             return true;
         }},
        // The registrar has not answered yet.
        {"shell-network-reconnecting", Phase::Workspace, 700, {kWide, kNarrow}, kAgent, onTab(1), false},
        {"shell-network-slow", Phase::Workspace, 700, {kWide, kNarrow}, kAdmin,
         [](const Stage& stage) {
             // The health check stops answering well: a weak gateway.
             stage.service->on("GET", QStringLiteral("/api/health"), testing::Reply::text(503, "{}"));
             // The 503 above must be in place before this check asks. Waiting for the coroutine
             // lets the controller take in the bad answer before the tab is shown.
             QCoro::waitFor(stage.controller->checkGatewayHealth());
             stage.controller->setSelectedTab(8);
             return true;
         }},
        {"shell-error-notice", Phase::Workspace, 500, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             stage.service->on("DELETE", QStringLiteral("/api/voicemails/vm_gone"), testing::Reply::text(500, "{}"));
             // The outcome is not looked at, since the failed delete is what the scene is for. The
             // id must match the path answered above, or the request would miss the 500.
             QCoro::waitFor(stage.controller->billing()->deleteVoicemail(QStringLiteral("vm_gone")));
             stage.controller->setSelectedTab(2);
             return true;
         }},
        {"call-handling-sheet", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             CallForwardingSheetState* form = openCallForwarding(stage);
             if (!form)
                 return false;
             form->setForwardBusy(QStringLiteral("+44 20 7946 0018"));
             form->setForwardNoAnswer(QStringLiteral("2001"));
             return true;
         }},
        {"call-handling-sheet-errors", Phase::Workspace, 600, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             // The service refuses the save; then a target that is no number.
             stage.service->on("PUT", QStringLiteral("/api/extensions/ext_1002/features"),
                               testing::Reply::json(500, Json{{"error", "Feature service unavailable"}}));
             // The refusal is registered first, so it is waiting by the time save() sends. It
             // covers ext_1002 alone; a form for a different extension would not meet it.
             CallForwardingSheetState* form = openCallForwarding(stage);
             if (!form)
                 return false;
             form->setForwardNoAnswer(QStringLiteral("2001"));
             form->setDndEnabled(true);
             form->save();
             // Looks at saving() in steps of 20 ms, 250 times at the most. The bad target may not
             // be entered sooner, or it could become part of the save that the service is to
             // refuse.
             waitFor([form] { return !form->saving(); }, 5000);
             // Entered after the save has ended and not saved again, so the sheet carries the
             // service's refusal and the bad target together.
             form->setForwardTo(QStringLiteral("front desk"));
             return true;
         }},
    };
}

// These scenes name no controller or account: each is a name, a width and height, a number and the
// QML text of a whole window. The text is compiled at run time, so a mistake in it does not show
// in the C++ build. It has no import lines, so whoever compiles it has to put them in front.
QList<KitScene> kitScenes()
{
    // Neighbouring literals are joined into one text, and the line break at the end of a piece
    // closes a QML binding; without it the next element would run into the colour expression. The
    // window size is written both as numbers and in the text, so the two change together. In the
    // focus scenes the window is activated first, as an item has active focus only in an active
    // window, and the tab reason makes the focus count as coming from the keyboard.
    return {
        {"kit-list", 520, 520, 200,
         "ApplicationWindow { width: 520; height: 520; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  PbxListCard { width: parent.width\n"
         "   PbxRow { title: \"Sales queue\"; subtitle: \"Longest idle · 4 agents\"; badgeText: \"600\"; tapAction: function () {} }\n"
         "   PbxRow { title: \"Main number\"; subtitle: \"+1 555 0100 → Reception IVR\"; icon: \"phone\"; accent: StatusTone.outbound; StatusPill { label: \"Live\"; dot: true; tone: StatusTone.good } }\n"
         "   PbxRow { title: \"AI receptionist\"; subtitle: \"Answers after hours in three languages, with a long second line to show the cut\"; icon: \"robot\"; accent: StatusTone.accent; tapAction: function () {} } }\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   StatusPill { label: \"Online\"; tone: StatusTone.good; icon: \"check\" } StatusPill { label: \"Connecting…\"; tone: StatusTone.warning; dot: true }\n"
         "   StatusPill { label: \"DND\"; tone: StatusTone.critical } StatusPill { label: \"Info\"; tone: StatusTone.info } StatusPill { label: \"AI\"; tone: StatusTone.accent } }\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   ChoiceChip { text: \"Always\"; checked: true } ChoiceChip { text: \"When busy\" } FilterChip { text: \"Missed\"; checked: true } FilterChip { text: \"Inbound\" } }\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   FilledButton { text: \"Save\" } OutlinedButton { text: \"Cancel\" } TextButton { text: \"More\" }\n"
         "   CopyButton { tooltip: \"Copy password\"; value: function () { return \"x\" } } CopyButton { label: \"Copy all\"; value: function () { return \"x\" } } }\n"
         "  DeleteButton { label: \"Delete queue\"; action: function () {} } } }"},
        // The keyboard's focus ring on a row of a card, a pill that acts, a chip and a button.
        {"kit-focus-row", 520, 300, 300,
         "ApplicationWindow { id: w; width: 520; height: 300; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  PbxListCard { width: parent.width\n"
         "   PbxRow { id: first; title: \"Security\"; subtitle: \"App lock, password, two-step login\"; icon: \"lock\"; accent: StatusTone.info; tapAction: function () {} }\n"
         "   PbxRow { title: \"Appearance\"; subtitle: \"Light or dark, and language\"; icon: \"palette\"; accent: StatusTone.info; tapAction: function () {} } } }\n"
         " Component.onCompleted: { w.requestActivate(); first.keyTarget.forceActiveFocus(Qt.TabFocusReason); } }"},
        {"kit-focus-middle", 520, 300, 300,
         "ApplicationWindow { id: w; width: 520; height: 300; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  PbxListCard { width: parent.width\n"
         "   PbxRow { title: \"Sales queue\"; subtitle: \"Longest idle · 4 agents\"; badgeText: \"600\"; tapAction: function () {} }\n"
         "   PbxRow { id: middle; title: \"Main number\"; subtitle: \"+1 555 0100 → Reception IVR\"; icon: \"phone\"; accent: StatusTone.outbound; tapAction: function () {} }\n"
         "   PbxRow { title: \"AI receptionist\"; subtitle: \"Answers after hours\"; icon: \"robot\"; accent: StatusTone.accent; tapAction: function () {} } } }\n"
         " Component.onCompleted: { w.requestActivate(); middle.keyTarget.forceActiveFocus(Qt.TabFocusReason); } }"},
        {"kit-focus-controls", 520, 200, 300,
         "ApplicationWindow { id: w; width: 520; height: 200; color: QuorvexTheme.palette.background\n"
         " Column { x: 20; y: 20; width: 480; spacing: 16\n"
         "  Flow { width: parent.width; spacing: 8\n"
         "   StatusPill { label: \"SRTP secured\"; tone: StatusTone.good; icon: \"lock\"; tapAction: function () {} }\n"
         "   ChoiceChip { id: chip; text: \"5 min\" } ChoiceChip { text: \"15 min\"; checked: true } }\n"
         "  Flow { width: parent.width; spacing: 8; FilledButton { id: save; text: \"Save\" } OutlinedButton { text: \"Cancel\" } } }\n"
         " Component.onCompleted: { w.requestActivate(); save.forceActiveFocus(Qt.TabFocusReason); } }"},
        {"kit-sheet", 520, 520, 400,
         "ApplicationWindow { width: 520; height: 520; color: QuorvexTheme.palette.background\n"
         " BottomSheet { id: s; Column { width: parent.width; spacing: 12\n"
         "  SheetHeader { title: \"Call forwarding\"; subtitle: \"Where your calls go when you cannot answer\" }\n"
         "  Flow { x: 20; width: parent.width - 40; spacing: 8; ChoiceChip { text: \"Always\"; checked: true } ChoiceChip { text: \"Busy\" } ChoiceChip { text: \"No answer\" } }\n"
         "  DeleteButton { x: 12; label: \"Remove forwarding\"; action: function () {} } } }\n"
         " Component.onCompleted: s.open() }"},
        {"kit-confirm-delete", 520, 400, 400,
         "ApplicationWindow { id: w; width: 520; height: 400; color: QuorvexTheme.palette.background\n"
         " Component.onCompleted: Sheets.confirmDelete(w.contentItem, \"this queue\") }"},
        {"kit-notice", 520, 300, 300,
         "ApplicationWindow { id: w; width: 520; height: 300; color: QuorvexTheme.palette.background\n"
         " Component.onCompleted: Sheets.showNotice(w.contentItem, \"Queue saved\", StatusTone.good) }"},
        {"kit-brand", 420, 160, 100,
         "Window { width: 420; height: 160; color: QuorvexTheme.palette.background\n"
         " Row { x: 16; y: 16; spacing: 16; BrandMark { size: 84; progress: 0 } BrandMark { size: 84; progress: 0.5 } BrandMark { size: 84 }\n"
         "  TenantBrandLogo { size: 84; logoUrl: \"http://127.0.0.1:9/none.png\"; label: \"Acme\" } } }"},
    };
}

} // namespace quorvex::shots
