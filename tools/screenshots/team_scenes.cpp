// The collaboration and AI scenes: the staff chat over the shell, the AI control sheet and
// the advanced operations console, the messages inbox and the vendor AI studio.

#include "screenshots/scenes.h"

#include "controller/ai_area.h"
#include "screens/team/advanced_ops_sheet_state.h"
#include "screens/team/ai_control_sheet_state.h"
#include "screens/team/messages_inbox_sheet_state.h"
#include "screens/team/team_chat_sheet_state.h"
#include "screens/team/vendor_ai_studio_sheet_state.h"
#include "support/qml_harness.h"

#include <QCoroTask>

#include <cstdio>

namespace quorvex::shots {

namespace {

// ---- the staff chat ----

// The staff chat over the shell, opened as the Me tab's "Staff chat" row opens it; its
// first reload has landed.
TeamChatSheetState* openTeamChat(const Stage& stage)
{
    QQuickItem* shell = findNamed(stage.window, QStringLiteral("workspaceShell"));
    if (!shell)
        return nullptr;
    QObject* popup = openSheet(shell, SheetCatalog::TeamChat, {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(stage.controller)}});
    // The sheet's state is read from its chat property. A sheet that failed to open, or a property
    // of another type, gives null here and the scene fails.
    auto* chat = popup ? qvariant_cast<TeamChatSheetState*>(popup->property("chat")) : nullptr;
    // The rooms are read by callers once this returns, so the first load must be over. More than
    // five seconds of loading counts as a failure.
    if (!chat || !waitFor([chat] { return !chat->loading(); }, 5000))
        return nullptr;
    return chat;
}

// The staff chat with one of the sample rooms open, at its newest message.
TeamChatSheetState* openTeamRoom(const Stage& stage, const char* roomId)
{
    TeamChatSheetState* chat = openTeamChat(stage);
    if (!chat)
        return nullptr;
    for (const TeamChatRoom& room : chat->rooms()) {
        if (room.id != QLatin1String(roomId))
            continue;
        chat->openRoom(room);
        if (!waitFor([chat] { return !chat->opening(); }, 5000))
            return nullptr;
        QTest::qWait(300); // at the end of the list
        return chat;
    }
    // An unknown id is the one failure here that prints, which tells a wrong id from a sheet that
    // did not open.
    std::fprintf(stderr, "no sample room %s\n", roomId);
    return nullptr;
}

} // namespace

// The staff chat: rooms, a group room with a colleague typing and a reply being written, a
// direct room with a long link, a right-to-left room, the older-messages button, the
// picker for a direct chat and for a group, the message menu, and the empty and blocked
// states.
QList<RootScene> teamChatScenes()
{
    // The steps return a bool, so those that just need the sheet or room compare its pointer with
    // null. The last two scenes differ from the first by name and account alone: the empty and the
    // blocked state come from who is signed in.
    return {
        {"team-chat-rooms", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openTeamChat(stage) != nullptr; }},
        {"team-chat-group-room", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamRoom(stage, "room_downtown");
             if (!chat)
                 return false;
             // The typing notices come from the service as live events, so they are sent once the
             // room is open, and their room_id has to be that room's.
             stage.service->pushEvent(QStringLiteral("team:typing"),
                                      Json{{"room_id", "room_downtown"}, {"user_id", "usr_1008"}, {"name", "Priya Shah"}});
             stage.service->pushEvent(QStringLiteral("team:typing"),
                                      Json{{"room_id", "room_downtown"}, {"user_id", "usr_1009"}, {"name", "Tom Alvarez"}});
             // There is no break: replyTo() runs for each message from usr_1006, and the last one
             // in the list stays the target. With no such message the scene goes on without a
             // reply.
             for (const TeamChatMessage& message : chat->messages())
                 if (message.senderId == QStringLiteral("usr_1006"))
                     chat->replyTo(message);
             chat->setDraft(QStringLiteral("I'll let them know"));
             return true;
         }},
        {"team-chat-direct-room", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) { return openTeamRoom(stage, "room_dm_agent_priya") != nullptr; }},
        {"team-chat-rtl-room", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamRoom(stage, "room_dm_agent_layla");
             // constFirst() may not be called on an empty list, so a room without messages fails
             // the scene instead.
             if (!chat || chat->messages().isEmpty())
                 return false;
             chat->replyTo(chat->messages().constFirst());
             return true;
         }},
        {"team-chat-older", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             if (!openTeamRoom(stage, "room_dm_agent_priya"))
                 return false;
             // Scrolled to the top: "Load earlier messages" above the first message.
             QQuickItem* list = findNamed(stage.window, QStringLiteral("teamChatMessages"));
             if (!list || !QMetaObject::invokeMethod(list, "positionViewAtBeginning"))
                 return false;
             QTest::qWait(100);
             // Moves past the first message into the margin above it. With originY 0 and a
             // topMargin of 12, contentY becomes -12. originY is read because a list view may
             // shift it away from 0, and it is read after the wait, so the jump to the start has
             // settled.
             list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
             return true;
         }},
        {"team-chat-people", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamChat(stage);
             if (!chat)
                 return false;
             chat->showPeople();
             return true;
         }},
        {"team-chat-new-group", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             TeamChatSheetState* chat = openTeamChat(stage);
             if (!chat)
                 return false;
             // The group form comes first, then its name and members. toggleSelected() flips a
             // choice, so naming the same person twice would take them out again.
             chat->showGroup();
             chat->setGroupName(QStringLiteral("Lakeside move"));
             chat->toggleSelected(QStringLiteral("usr_1008"));
             chat->toggleSelected(QStringLiteral("usr_1011"));
             return true;
         }},
        {"team-chat-menu", Phase::Workspace, 900, {kWide, kNarrow}, kAgent,
         [](const Stage& stage) {
             if (!openTeamRoom(stage, "room_downtown"))
                 return false;
             // The user's own newest message: reply and delete.
             QQuickItem* own = nullptr;
             // Goes through the bubbles without stopping at a match, so the pointer ends on the
             // last visible one of the user's. Hidden bubbles are passed over because they cannot
             // be clicked.
             for (QQuickItem* bubble : testing::findItems(stage.window, QStringLiteral("teamChatBubble")))
                 if (bubble->property("own").toBool() && bubble->isVisible())
                     own = bubble;
             const QList<QQuickItem*> taps = own ? testing::findItems(stage.window, QStringLiteral("teamChatBubbleTap")) : QList<QQuickItem*>();
             for (QQuickItem* tap : taps) {
                 // The tap areas share one name, so the right one is known by lying inside the
                 // chosen bubble.
                 if (own->isAncestorOf(tap)) {
                     testing::clickItem(stage.window, tap);
                     return true;
                 }
             }
             return false;
         }},
        {"team-chat-empty", Phase::Workspace, 900, {kWide, kNarrow}, kSuper,
         [](const Stage& stage) { return openTeamChat(stage) != nullptr; }},
        {"team-chat-blocked", Phase::Workspace, 900, {kWide, kNarrow}, kReseller,
         [](const Stage& stage) { return openTeamChat(stage) != nullptr; }},
    };
}

namespace {

// A control of the open sheet pressed, as a user would.
bool pressNamed(QQuickWindow* window, const char* name)
{
    QQuickItem* item = testing::findItem(window, QString::fromLatin1(name));
    if (!item)
        return false;
    // Raises the signal itself instead of sending a mouse press, so the control need not be in
    // view. The result says the item was found, not that something handled the signal.
    QMetaObject::invokeMethod(item, "clicked");
    return true;
}

} // namespace

// A row names an account, the opener to call and a number that goes with the part shown: for
// openAiControl, 0 with approvals, 1 with handoffs, 2 with leads and 3 with status. Changed
// answers and steps follow, with {} holding the place of the answers when a scene has steps alone.
QList<TeamScene> teamScenes()
{
    // Puts empty lists and a failing readiness check in one set, so the same answers serve both
    // ai-empty and ai-empty-status, which open with different numbers and accounts.
    const auto nothingListed = [](testing::FakeService& s) {
        for (const char* path : {"/api/ai-control/tool-executions", "/api/ai-control/handoffs", "/api/ai-studio/leads"})
            s.on("GET", QString::fromLatin1(path), testing::Reply::json(Json::array()));
        s.on("GET", QStringLiteral("/api/ai-control/readiness"), testing::Reply::json(500, Json{{"error", "Readiness probe down."}}));
    };
    // Refuses the diagnostics and the analytics but answers the agents and the CRM logs with empty
    // lists, so one set serves both ops-noc-refused and ops-empty.
    const auto refused = [](testing::FakeService& s) {
        s.on("GET", QStringLiteral("/api/noc/diagnostics"), testing::Reply::json(403, Json{{"error", "Super admins only."}}));
        s.on("GET", QStringLiteral("/api/ai-agents"), testing::Reply::json(Json::array()));
        s.on("GET", QStringLiteral("/api/ai-studio/crm-logs"), testing::Reply::json(Json::array()));
        s.on("GET", QStringLiteral("/api/ai-agents/analytics"), testing::Reply::json(403, Json::object()));
        s.on("GET", QStringLiteral("/api/conferences/*"), testing::Reply::json(Json{{"locked", false}, {"members", Json::array()}}));
    };
    const auto scrollToEnd = [](QQuickWindow* w, const char* scroller) {
        QQuickItem* scroll = testing::findItem(w, QString::fromLatin1(scroller));
        if (!scroll)
            return false;
        // Content of 1400 in a view of 600 gives 800, the last full view. Content of 500 would
        // give -100, which the lower bound turns into 0.
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        return true;
    };
    return {
        {"ai-approvals-admin", kAdmin, "openAiControl", 0},
        {"ai-approvals-all", kAdmin, "openAiControl", 0, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             if (!form)
                 return false;
             form->setApprovalFilter(QString());
             // Changing the filter has to raise loading() before it returns, or this wait would
             // end at once with the old list.
             return waitFor([form] { return !form->loading(); }, 5000);
         }},
        {"ai-approvals-approved", kAdmin, "openAiControl", 0, {},
         [](QQuickWindow* w) { return pressNamed(w, "aiApprove") && waitFor([w] { auto* f = w->findChild<AiControlSheetState*>(); return f && !f->busy(); }, 5000); }},
        {"ai-approvals-agent", kAgent, "openAiControl", 0},
        {"ai-handoffs", kAgent, "openAiControl", 1, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             if (!form)
                 return false;
             form->togglePacket(QStringLiteral("ho_9001"));
             // The revision is asked for again at each poll, so the check is made against the
             // newest state and not the one from before the toggle.
             return waitFor([form] { return form->hasPacket(QStringLiteral("ho_9001"), form->packetRevision()); }, 5000);
         }},
        {"ai-handoffs-brief-missing", kAgent, "openAiControl", 1, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             if (!form)
                 return false;
             form->togglePacket(QStringLiteral("ho_8994"));
             // No packet is expected for this id, so the step waits for the flash text instead; a
             // wait on hasPacket() would run its full five seconds.
             return waitFor([form] { return !form->flashText().isEmpty(); }, 5000);
         }},
        {"ai-leads", kAdmin, "openAiControl", 2},
        {"ai-status-admin", kAdmin, "openAiControl", 3},
        {"ai-status-super", kSuper, "openAiControl", 3},
        {"ai-kill-confirm", kSuper, "openAiControl", 3, {},
         [](QQuickWindow* w) { return pressNamed(w, "aiKillSwitchButton"); }},
        {"ai-status-engaged", kAdmin, "openAiControl", 3,
         [](testing::FakeService& s) {
             // The engaged switch comes from this answer, not from pressing anything, so it must
             // be in place before the sheet reads its status. The step then just checks that the
             // sheet exists.
             s.on("GET", QStringLiteral("/api/ai-control/readiness"),
                  testing::Reply::json(Json{{"ready", false}, {"kill_switch", Json{{"engaged", true}}}, {"tool_backlog", Json{{"pending_approvals", 0}}}}));
         },
         [](QQuickWindow* w) {
             auto* form = w->findChild<AiControlSheetState*>();
             return form != nullptr;
         }},
        {"ai-empty", kAdmin, "openAiControl", 0, nothingListed},
        {"ai-empty-status", kSuper, "openAiControl", 3, nothingListed},
        {"ops-moderator", kAdmin, "openAdvancedOps", 0},
        {"ops-agents", kAdmin, "openAdvancedOps", 1},
        {"ops-agents-end", kAdmin, "openAdvancedOps", 1, {},
         [scrollToEnd](QQuickWindow* w) { return scrollToEnd(w, "advancedOpsScroll"); }},
        {"ops-noc", kSuper, "openAdvancedOps", 2},
        {"ops-noc-end", kSuper, "openAdvancedOps", 2, {},
         [scrollToEnd](QQuickWindow* w) { return scrollToEnd(w, "advancedOpsScroll"); }},
        {"ops-noc-webhook-refused", kSuper, "openAdvancedOps", 2, {},
         [](QQuickWindow* w) {
             auto* form = w->findChild<AdvancedOpsSheetState*>();
             if (!form)
                 return false;
             // A plain http address, and no wait after sendTestAlert(): the step relies on the
             // refusal being there without one.
             form->setWebhookUrl(QStringLiteral("http://hooks.northwind-dental.example/noc"));
             form->sendTestAlert();
             return true;
         }},
        {"ops-noc-refused", kAgent, "openAdvancedOps", 2, refused},
        {"ops-empty", kAgent, "openAdvancedOps", 1, refused},
    };
}

// A row holds a name, an account, a flag that is true for the studio scenes, two texts for the
// number and name of the person written to, changed answers and steps. The values go by position,
// so a row with a step must spell out those before it, hence the empty texts and {}.
QList<InboxStudioScene> inboxStudioScenes()
{
    // Looks the form up when called, since it does not exist while the table is built. The helpers
    // are captured by value because the steps outlive this function.
    const auto inbox = [](QQuickWindow* w) { return w->findChild<MessagesInboxSheetState*>(); };
    const auto studio = [](QQuickWindow* w) { return w->findChild<VendorAiStudioSheetState*>(); };
    // Opens the thread of that id once the list holds it.
    const auto openThread = [inbox](QQuickWindow* w, const QString& id) {
        MessagesInboxSheetState* form = inbox(w);
        // The list may fill after the sheet opens, so an empty one is given up to five seconds
        // before it counts as a failure.
        if (!form || !waitFor([form] { return form->threads()->count() > 0; }, 5000))
            return false;
        for (int row = 0; row < form->threads()->count(); ++row) {
            const MessageThreadItem thread = form->threads()->get(row).value<MessageThreadItem>();
            if (thread.id == id) {
                form->openThread(thread);
                return waitFor([form] { return !form->loadingThread(); }, 5000);
            }
        }
        return false;
    };
    const auto noSms = [](testing::FakeService& s, QuorvexController* c) {
        s.on("GET", QStringLiteral("/api/mobile/capabilities"),
             testing::Reply::json(Json{{"sms_enabled", false}, {"whatsapp_enabled", true}, {"country_code", "AE"}}));
        // Fetched again after the answer is changed, because the controller may already hold the
        // capabilities from its sign-in.
        QCoro::waitFor(c->ai()->fetchCountryCapabilities());
    };
    const auto filled = [studio](QQuickWindow* w) {
        VendorAiStudioSheetState* form = studio(w);
        // Nothing is typed until the templates have loaded, so a late list cannot change the form
        // under the values.
        if (!form || !waitFor([form] { return !form->loadingTemplates(); }, 5000))
            return false;
        form->setModeIndex(1);
        form->setOrderWebhookUrl(QStringLiteral("https://pos.northwind-dental.example/api/orders"));
        form->setVendorKey(QStringLiteral("sk_live_51Hx9Qa2"));
        form->setLookupUrl(QStringLiteral("https://pos.northwind-dental.example/api/menu?q={query}"));
        form->setCallsCap(QStringLiteral("50"));
        return true;
    };
    const auto scrollToEnd = [](QQuickWindow* w) {
        QQuickItem* scroll = testing::findItem(w, QStringLiteral("vendorAiScroll"));
        if (!scroll)
            return false;
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        return true;
    };
    return {
        {"inbox-list", kAgent},
        {"inbox-thread", kAgent, false, "", "", {}, [openThread](QQuickWindow* w) { return openThread(w, QStringLiteral("th_priya")); }},
        {"inbox-thread-internal", kAgent, false, "", "", {},
         [openThread](QQuickWindow* w) { return openThread(w, QStringLiteral("th_lakeside")); }},
        {"inbox-ai-reply", kAgent, false, "", "", {},
         [openThread, inbox](QQuickWindow* w) {
             if (!openThread(w, QStringLiteral("th_dana")))
                 return false;
             MessagesInboxSheetState* form = inbox(w);
             form->draftAiReply();
             // Both conditions are needed: a pending flag that is down can also mean that the
             // reply failed, while a filled draft shows that one has come.
             return waitFor([form] { return !form->aiPending() && !form->draft().isEmpty(); }, 5000);
         }},
        {"inbox-compose", kAgent, false, "+13125550142", "Jordan Blake"},
        {"inbox-compose-no-sms", kAgent, false, "", "", noSms,
         [inbox](QQuickWindow* w) {
             MessagesInboxSheetState* form = inbox(w);
             if (!form)
                 return false;
             // compose() comes first, so the draft belongs to the new message and not to a thread
             // that was open.
             form->compose();
             form->setDraft(QStringLiteral("Your aligners are ready for pickup."));
             return true;
         }},
        {"inbox-start-failed", kAgent, false, "+1555", "",
         [](testing::FakeService& s, QuorvexController*) {
             s.on("POST", QStringLiteral("/api/messages/threads"),
                  testing::Reply::json(422, Json{{"error", "That number cannot receive SMS."}}));
         },
         [inbox](QQuickWindow* w) {
             MessagesInboxSheetState* form = inbox(w);
             if (!form)
                 return false;
             form->setDraft(QStringLiteral("Hi, this is Northwind Dental returning your call."));
             form->send();
             return waitFor([form] { return !form->sending(); }, 5000);
         }},
        {"inbox-empty", kAgent, false, "", "",
         [](testing::FakeService& s, QuorvexController* c) {
             s.on("GET", QStringLiteral("/api/messages/threads"), testing::Reply::json(Json{{"threads", Json::array()}}));
             // The controller may have fetched the threads already, so the empty answer takes
             // effect through this second fetch.
             QCoro::waitFor(c->fetchMessageThreads());
         }},
        {"studio", kAdmin, true},
        {"studio-filled", kAdmin, true, "", "", {}, filled},
        {"studio-launched", kAdmin, true, "", "", {},
         [filled, studio](QQuickWindow* w) {
             if (!filled(w))
                 return false;
             VendorAiStudioSheetState* form = studio(w);
             form->launch();
             // A launch that fails also ends launching() but leaves no success text; the wait then
             // runs out and the step returns false.
             return waitFor([form] { return !form->launching() && !form->successText().isEmpty(); }, 5000);
         }},
        {"studio-test-ok", kAdmin, true, "", "", {},
         [filled, studio](QQuickWindow* w) {
             if (!filled(w))
                 return false;
             VendorAiStudioSheetState* form = studio(w);
             form->testPos();
             return waitFor([form] { return !form->testing() && !form->successText().isEmpty(); }, 5000);
         }},
        {"studio-address-refused", kAdmin, true, "", "", {},
         [studio, scrollToEnd](QQuickWindow* w) {
             VendorAiStudioSheetState* form = studio(w);
             if (!form || !waitFor([form] { return !form->loadingTemplates(); }, 5000))
                 return false;
             form->setOrderWebhookUrl(QStringLiteral("http://pos.northwind-dental.example/orders"));
             // Not waited for, unlike in studio-launched: the plain http address is expected to be
             // turned down straight away. The form then moves to its end.
             form->launch();
             return scrollToEnd(w);
         }},
        {"studio-refused", kAgent, true, "", "", {},
         [studio](QQuickWindow* w) {
             VendorAiStudioSheetState* form = studio(w);
             if (!form || !waitFor([form] { return !form->loadingTemplates(); }, 5000))
                 return false;
             // Launched with nothing filled in and under the agent's account. An error text is the
             // wanted end here, so a launch that succeeded would fail the scene.
             form->launch();
             return waitFor([form] { return !form->launching() && !form->errorText().isEmpty(); }, 5000);
         }},
        {"studio-no-templates", kAdmin, true, "", "",
         [](testing::FakeService& s, QuorvexController*) {
             // No step follows: the failed template list is itself the picture.
             s.on("GET", QStringLiteral("/api/ai-studio/vendor-templates"), testing::Reply::json(500, Json{{"error", "down"}}));
         }},
        {"studio-end", kAdmin, true, "", "", {}, [filled, scrollToEnd](QQuickWindow* w) { return filled(w) && scrollToEnd(w); }},
    };
}

} // namespace quorvex::shots
