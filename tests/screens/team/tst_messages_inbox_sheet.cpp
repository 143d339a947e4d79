// The messages inbox over the real controller and the fake service, opened through its
// opener and driven by objectName as a user would: the thread list, a thread and sending
// into it, compose mode with the channels the country allows, starting a thread (the
// request as sent, the contact name only with its number, a failure that keeps what was
// typed), the AI reply (never over text typed since or in another thread), answers after
// the sheet closed, and the keyboard.

#include "screens/settings/settings_harness.h"
#include "screens/team/messages_inbox_sheet_state.h"
#include "support/test_main.h"
#include "team_harness.h"

#include "controller/ai_area.h"

#include <QCoroTask>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QString kThreads = QStringLiteral("/api/messages/threads");
const QString kCapabilities = QStringLiteral("/api/mobile/capabilities");

Json threadJson(const char* id, const char* channel, const char* name, const char* number, const char* preview, int unread)
{
    return Json{{"id", id},
                {"channel", channel},
                {"contact_name", name},
                {"contact_number", number},
                {"last_message_preview", preview},
                {"unread_count", unread}};
}

Json threeThreads()
{
    return Json{{"threads", Json::array({threadJson("th_dana", "sms", "Dana Reyes", "+13125550147", "Could I move it to 10:30?", 1200),
                                         threadJson("th_okafor", "whatsapp", "Michael Okafor", "+13125550182",
                                                "Any weekday afternoon works.", 2),
                                         threadJson("th_desk", "internal", "Lakeside Front Desk", "1005", "Walk-in at 4?", 0)})}};
}

Json messages(std::initializer_list<std::pair<const char*, const char*>> list)
{
    Json out = Json::array();
    for (const auto& [direction, body] : list)
        out.push_back(Json{{"direction", direction}, {"body", body}});
    return Json{{"messages", out}};
}

// Keys pressed one by one, as a user types them.
void typeInboxKeys(QQuickWindow* window, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

} // namespace

class TestMessagesInboxSheet : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    SettingsHarness h;
    QPointer<QObject> m_sheet;

    MessagesInboxSheetState* open(const QVariant& number = QVariant(), const QVariant& name = QVariant())
    {
        if (!h.window && !h.show(f.controller, kTeamHost))
            return nullptr;
        m_sheet = callOpener(h.window.get(), "openMessages", {number, name});
        if (!m_sheet || !h.laidOut())
            return nullptr;
        return qvariant_cast<MessagesInboxSheetState*>(m_sheet->property("inbox"));
    }
    // The sheet's capabilities as the country's answer gives them.
    void capabilities(bool sms, bool whatsapp, const char* country)
    {
        f.service->on("GET", kCapabilities,
                      Reply::json(Json{{"sms_enabled", sms}, {"whatsapp_enabled", whatsapp}, {"country_code", country}}));
        QCoro::waitFor(f.controller->ai()->fetchCountryCapabilities());
    }
    QQuickItem* row(int index) const
    {
        const QList<QQuickItem*> taps = findItems(h.window.get(), QStringLiteral("messagesThreadRowTap"));
        return index < taps.size() ? taps.at(index) : nullptr;
    }
    bool typeMessage(const QString& text) { return typeInto(h.window.get(), h.item(QStringLiteral("messagesComposer")), text); }
    QStringList chips() const
    {
        // A channel not offered has no chip made.
        QStringList out;
        for (const QString& channel : {QStringLiteral("sms"), QStringLiteral("whatsapp"), QStringLiteral("internal")})
            if (!h.absent(QStringLiteral("messagesChannel_") + channel))
                out << h.text(QStringLiteral("messagesChannel_") + channel);
        return out;
    }
    // Opens the thread of that row and waits for its messages.
    bool openRow(MessagesInboxSheetState* inbox, int index)
    {
        // The list makes its rows after the model has them.
        if (!QTest::qWaitFor([this, index] { return row(index) != nullptr; }) || !h.laidOut())
            return false;
        return h.click(row(index)) && QTest::qWaitFor([inbox] { return inbox->threadOpen() && !inbox->loadingThread(); });
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        f.service->on("GET", kThreads, Reply::json(threeThreads()));
        f.service->on("GET", kThreads + QStringLiteral("/*"),
                      Reply::json(messages({{"outbound", "Reminder: cleaning tomorrow at 9:00."},
                                            {"inbound", "Could I move it to 10:30?"}})));
        signInAs(f, QStringLiteral("agent"));
    }
    void cleanup()
    {
        h.close();
        f.tearDown();
    }

    // The list in the service's order: the channel's icon (the SMS one for internal), the
    // title with the number, the preview, "999+" over 999 unread, a chevron at none.
    void listsTheThreads()
    {
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(h.laidOut());
        QVERIFY(f.service->countOf("GET", kThreads) >= 1);
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("SMS & WhatsApp Inbox"));
        QVERIFY(h.shown(QStringLiteral("messagesCompose")));
        QVERIFY(!h.shown(QStringLiteral("messagesBack")));
        QVERIFY(!h.shown(QStringLiteral("messagesComposer")));
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("messagesThreadTitle")),
                 (QStringList{"Dana Reyes (+13125550147)", "Michael Okafor (+13125550182)", "Lakeside Front Desk (1005)"}));
        QStringList icons;
        for (QQuickItem* icon : findItems(h.window.get(), QStringLiteral("messagesThreadIcon")))
            icons << icon->property("name").toString();
        QCOMPARE(icons, (QStringList{"sms", "chat", "sms"}));
        QList<bool> badges;
        for (QQuickItem* badge : findItems(h.window.get(), QStringLiteral("messagesThreadBadge")))
            badges << badge->isVisible();
        QCOMPARE(badges, (QList<bool>{true, true, false}));
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("messagesThreadBadgeText")).constFirst(), QStringLiteral("999+"));
        QList<bool> chevrons;
        for (QQuickItem* chevron : findItems(h.window.get(), QStringLiteral("messagesThreadChevron")))
            chevrons << chevron->isVisible();
        QCOMPARE(chevrons, (QList<bool>{false, false, true}));
        QVERIFY(!h.shown(QStringLiteral("messagesEmpty")));
    }

    void emptyList()
    {
        f.service->on("GET", kThreads, Reply::json(Json{{"threads", Json::array()}}));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_VERIFY(h.shown(QStringLiteral("messagesEmpty")));
        QCOMPARE(h.text(QStringLiteral("messagesEmpty")),
                 QStringLiteral("No SMS or WhatsApp threads yet — tap Compose to send your first message."));
    }

    // A thread shows its messages, the user's at the right; a send posts the trimmed text,
    // empties the field and reads the thread again; back returns to the list.
    void readsAndAnswersAThread()
    {
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(openRow(inbox, 2));
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("Lakeside Front Desk (INTERNAL)"));
        QCOMPARE(f.service->countOf("GET", kThreads + QStringLiteral("/th_desk")), 1);
        QVERIFY(h.laidOut());
        QCOMPARE(textsOf(h.window.get(), QStringLiteral("messagesBubbleText")),
                 (QStringList{"Reminder: cleaning tomorrow at 9:00.", "Could I move it to 10:30?"}));
        const QList<QQuickItem*> cards = findItems(h.window.get(), QStringLiteral("messagesBubbleCard"));
        QCOMPARE(cards.size(), 2);
        QVERIFY(cards[0]->x() > cards[1]->x()); // outbound at the right
        QVERIFY(cards[0]->width() <= 320);
        QVERIFY(h.shown(QStringLiteral("messagesAiReply")));
        QVERIFY(!h.shown(QStringLiteral("messagesCompose")));

        f.service->on("POST", kThreads + QStringLiteral("/th_desk/send"), Reply::json(Json{{"ok", true}}));
        f.service->on("GET", kThreads + QStringLiteral("/th_desk"),
                      Reply::json(messages({{"inbound", "Walk-in at 4?"}, {"outbound", "Yes, send them over."}})));
        QVERIFY(typeMessage(QStringLiteral("  Yes, send them over.  ")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(lastBody(f, "POST", kThreads + QStringLiteral("/th_desk/send")), QByteArray(R"({"body":"Yes, send them over."})"));
        QTRY_VERIFY(!inbox->sending());
        QCOMPARE(f.service->countOf("GET", kThreads + QStringLiteral("/th_desk")), 2);
        QCOMPARE(inbox->draft(), QString());
        QCOMPARE(h.text(QStringLiteral("messagesComposer")), QString());
        QTRY_COMPARE(textsOf(h.window.get(), QStringLiteral("messagesBubbleText")),
                     (QStringList{"Walk-in at 4?", "Yes, send them over."}));

        QVERIFY(h.click(QStringLiteral("messagesBack")));
        QTRY_VERIFY(h.shown(QStringLiteral("messagesThreads")));
        QVERIFY(!inbox->threadOpen());
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("SMS & WhatsApp Inbox"));
    }

    // A refused send keeps the text and says why over it, until the text changes; an empty
    // text sends nothing.
    void failedSendKeepsTheText()
    {
        f.service->on("POST", kThreads + QStringLiteral("/th_dana/send"), Reply::json(502, Json{{"error", "Carrier down"}}));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(openRow(inbox, 0));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QVERIFY(typeMessage(QStringLiteral("On my way")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(f.service->countOf("POST", kThreads + QStringLiteral("/th_dana/send")), 1);
        QTRY_VERIFY(!inbox->sending());
        QCOMPARE(h.text(QStringLiteral("messagesComposer")), QStringLiteral("On my way"));
        QCOMPARE(f.service->countOf("GET", kThreads + QStringLiteral("/th_dana")), 1);
        QTRY_VERIFY(h.shown(QStringLiteral("messagesSendError")));
        QCOMPARE(h.text(QStringLiteral("messagesSendError")), QStringLiteral("Carrier down"));
        QVERIFY(typeMessage(QStringLiteral("On my way, 5 min")));
        QTRY_VERIFY(!h.shown(QStringLiteral("messagesSendError")));
    }

    // Mend: a message of any size went out as one request (a megabyte closed the realtime
    // socket). Over 1,600 characters the sheet says so, sends nothing and keeps the text; so
    // does the controller's operation, whoever asks.
    void aMessageTooLongIsRefusedAndKept()
    {
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(openRow(inbox, 0));
        const QString tooLong(1601, QLatin1Char('x'));
        inbox->setDraft(tooLong);
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_VERIFY(h.shown(QStringLiteral("messagesSendProblem")));
        QCOMPARE(h.text(QStringLiteral("messagesSendProblem")),
                 QStringLiteral("A message can be at most 1,600 characters. Shorten it to send."));
        QCOMPARE(inbox->draft(), tooLong);
        QVERIFY(!QCoro::waitFor(f.controller->sendMessageToThread(QStringLiteral("th_dana"), tooLong)).sent);
        QVERIFY(!QCoro::waitFor(f.controller->startNewMessageThread(tooLong, QStringLiteral("sms"), std::nullopt,
                                                                      QStringLiteral("+13125550147"))).sent);
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("POST", kThreads + QStringLiteral("/th_dana/send")), 0);

        // Shortened, it goes, and the problem is gone.
        f.service->on("POST", kThreads + QStringLiteral("/th_dana/send"), Reply::json(Json{{"ok", true}}));
        inbox->setDraft(QString(1600, QLatin1Char('x')));
        QVERIFY(!h.shown(QStringLiteral("messagesSendProblem")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(f.service->countOf("POST", kThreads + QStringLiteral("/th_dana/send")), 1);
    }

    // An answer over the largest size read: the list says so instead of "no threads yet".
    void threadsTooLargeToLoadSaySo()
    {
        f.service->on("GET", kThreads, Reply::text(200, QByteArray(kMaxAnswerBytes + 1, ' '), "application/json"));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_VERIFY(h.shown(QStringLiteral("listTooLargeNotice")));
        QCOMPARE(h.text(QStringLiteral("listTooLargeText")), QStringLiteral("The list is too large to load"));
        QVERIFY(!h.shown(QStringLiteral("messagesEmpty")));
    }

    // Opened with a number (the dialer's line): compose mode with it in the recipient field.
    void aNumberOpensComposeMode()
    {
        MessagesInboxSheetState* inbox = open(QStringLiteral("+15550100"));
        QVERIFY(inbox);
        QVERIFY(inbox->composing());
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("New SMS / WhatsApp Message"));
        QCOMPARE(h.fieldText(QStringLiteral("messagesRecipient")), QStringLiteral("+15550100"));
        QVERIFY(h.shown(QStringLiteral("messagesBack")));
        QVERIFY(!h.shown(QStringLiteral("messagesCompose")));
        QVERIFY(!h.shown(QStringLiteral("messagesAiReply"))); // in a thread only
        QVERIFY(h.shown(QStringLiteral("messagesComposer")));
        QTRY_VERIFY(f.service->countOf("GET", kThreads) >= 1);
        // A blank number opens the list.
        h.close();
        inbox = open(QStringLiteral("   "));
        QVERIFY(inbox);
        QVERIFY(!inbox->composing());
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("SMS & WhatsApp Inbox"));
    }

    // The chips the country allows, the first of them chosen, and the note while SMS is off.
    void channelsFollowTheCountry_data()
    {
        QTest::addColumn<bool>("sms");
        QTest::addColumn<bool>("whatsapp");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("both") << true << true << QStringList{"SMS", "WhatsApp", "Internal"} << "sms";
        QTest::newRow("no SMS") << false << true << QStringList{"WhatsApp", "Internal"} << "whatsapp";
        QTest::newRow("neither") << false << false << QStringList{"Internal"} << "internal";
    }
    void channelsFollowTheCountry()
    {
        QFETCH(bool, sms);
        QFETCH(bool, whatsapp);
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        capabilities(sms, whatsapp, "NG");
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QVERIFY(h.click(QStringLiteral("messagesCompose")));
        QTRY_VERIFY(inbox->composing());
        QVERIFY(h.laidOut());
        QCOMPARE(chips(), offered);
        QCOMPARE(inbox->channel(), chosen);
        QVERIFY(h.item(QStringLiteral("messagesChannel_") + chosen)->property("checked").toBool());
        QCOMPARE(h.shown(QStringLiteral("messagesSmsNote")), !sms);
        if (!sms)
            QCOMPARE(h.text(QStringLiteral("messagesSmsNote")),
                     QStringLiteral("SMS disabled for NG — enable an SMS provider for this country in Platform Rules."));
    }

    // A chip chooses the channel; the thread starts with it, the trimmed number and body,
    // and no name (none was given); once listed, the new thread opens.
    void startsAThread()
    {
        f.service->on("POST", kThreads, Reply::json(201, Json{{"thread", Json{{"id", "th_new"}}}}));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QVERIFY(h.click(QStringLiteral("messagesCompose")));
        QTRY_VERIFY(h.shown(QStringLiteral("messagesChannel_whatsapp")));
        QVERIFY(h.click(QStringLiteral("messagesChannel_whatsapp")));
        QCOMPARE(inbox->channel(), QStringLiteral("whatsapp"));
        QVERIFY(h.type(QStringLiteral("messagesRecipient"), QStringLiteral(" +15550123 ")));
        QVERIFY(typeMessage(QStringLiteral(" Your order is ready. ")));
        f.service->on("GET", kThreads,
                      Reply::json(Json{{"threads", Json::array({threadJson("th_new", "whatsapp", "Contact", "+15550123",
                                                                        "Your order is ready.", 0)})}}));
        f.service->on("GET", kThreads + QStringLiteral("/th_new"), Reply::json(messages({{"outbound", "Your order is ready."}})));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(lastBody(f, "POST", kThreads),
                     QByteArray(R"({"channel":"whatsapp","contact_number":"+15550123","body":"Your order is ready."})"));
        QTRY_VERIFY(inbox->threadOpen() && !inbox->loadingThread());
        QCOMPARE(inbox->thread().id, QStringLiteral("th_new"));
        QVERIFY(!inbox->composing());
        QCOMPARE(inbox->draft(), QString());
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("Contact (WHATSAPP)"));
        QTRY_COMPARE(textsOf(h.window.get(), QStringLiteral("messagesBubbleText")), QStringList{"Your order is ready."});
    }

    // A thread that does not start keeps the text and the recipient, in compose mode; with
    // no recipient nothing goes to the service and the text stays too.
    void failedStartKeepsWhatWasTyped()
    {
        f.service->on("POST", kThreads, Reply::json(422, Json{{"error", "Number not reachable"}}));
        MessagesInboxSheetState* inbox = open(QStringLiteral("+15550100"));
        QVERIFY(inbox);
        QVERIFY(typeMessage(QStringLiteral("Hello there")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(f.service->countOf("POST", kThreads), 1);
        QTRY_VERIFY(!inbox->sending());
        QVERIFY(inbox->composing());
        QCOMPARE(h.text(QStringLiteral("messagesComposer")), QStringLiteral("Hello there"));
        QCOMPARE(h.fieldText(QStringLiteral("messagesRecipient")), QStringLiteral("+15550100"));
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("New SMS / WhatsApp Message"));
        QTRY_VERIFY(h.shown(QStringLiteral("messagesSendError")));
        QCOMPARE(h.text(QStringLiteral("messagesSendError")), QStringLiteral("Number not reachable"));

        QVERIFY(h.type(QStringLiteral("messagesRecipient"), QString()));
        QTRY_VERIFY(!h.shown(QStringLiteral("messagesSendError")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_VERIFY(!inbox->sending());
        QCOMPARE(f.service->countOf("POST", kThreads), 1);
        QVERIFY(inbox->composing());
        QCOMPARE(h.text(QStringLiteral("messagesComposer")), QStringLiteral("Hello there"));
    }

    // A start the service accepted without naming its thread went out: the sheet leaves
    // compose mode with the text gone, so another Send cannot send it a second time.
    void acceptedStartWithoutThreadIsSent()
    {
        f.service->on("POST", kThreads, Reply::json(202, Json{{"ok", true}}));
        MessagesInboxSheetState* inbox = open(QStringLiteral("+15550100"));
        QVERIFY(inbox);
        QVERIFY(typeMessage(QStringLiteral("Hello there")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(f.service->countOf("POST", kThreads), 1);
        QTRY_VERIFY(!inbox->sending());
        QVERIFY(!inbox->composing());
        QCOMPARE(inbox->draft(), QString());
        QVERIFY(!h.shown(QStringLiteral("messagesSendError")));
        QCOMPARE(h.text(QStringLiteral("messagesTitle")), QStringLiteral("SMS & WhatsApp Inbox"));
        QVERIFY(!h.shown(QStringLiteral("messagesSend")));
        QCOMPARE(f.service->countOf("POST", kThreads), 1);
    }

    // The caller's name goes with a new thread only to the number it came with.
    void contactNameOnlyWithItsNumber_data()
    {
        QTest::addColumn<QString>("recipient"); // typed over the given number; null: left
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("left as given") << QString()
                                       << QByteArray(R"({"channel":"sms","contact_number":"+15550100","contact_name":"Dana Cole","body":"Hi"})");
        QTest::newRow("another number") << "+15550199"
                                        << QByteArray(R"({"channel":"sms","contact_number":"+15550199","body":"Hi"})");
        QTest::newRow("changed and back") << "+15550100"
                                          << QByteArray(R"({"channel":"sms","contact_number":"+15550100","contact_name":"Dana Cole","body":"Hi"})");
    }
    void contactNameOnlyWithItsNumber()
    {
        QFETCH(QString, recipient);
        QFETCH(QByteArray, body);
        f.service->on("POST", kThreads, Reply::json(201, Json{{"thread", Json{{"id", "th_9"}}}}));
        MessagesInboxSheetState* inbox = open(QStringLiteral("+15550100"), QStringLiteral("Dana Cole"));
        QVERIFY(inbox);
        if (!recipient.isNull())
            QVERIFY(h.type(QStringLiteral("messagesRecipient"), recipient));
        QVERIFY(typeMessage(QStringLiteral("Hi")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(lastBody(f, "POST", kThreads), body);
    }

    // Capabilities that arrive after the sheet opened, without SMS: the new thread goes on
    // WhatsApp, the chip shown as chosen, never on the channel no longer offered.
    void aChannelNoLongerOfferedIsNotUsed()
    {
        f.service->on("POST", kThreads, Reply::json(201, Json{{"thread", Json{{"id", "th_9"}}}}));
        MessagesInboxSheetState* inbox = open(QStringLiteral("+15550100"));
        QVERIFY(inbox);
        QCOMPARE(inbox->channel(), QStringLiteral("sms"));
        capabilities(false, true, "AE");
        QTRY_COMPARE(chips(), (QStringList{"WhatsApp", "Internal"}));
        QCOMPARE(inbox->channel(), QStringLiteral("whatsapp"));
        QVERIFY(h.item(QStringLiteral("messagesChannel_whatsapp"))->property("checked").toBool());
        QVERIFY(typeMessage(QStringLiteral("Hi")));
        QVERIFY(h.click(QStringLiteral("messagesSend")));
        QTRY_COMPARE(lastJson(f, "POST", kThreads).value(QStringLiteral("channel")).toString(), QStringLiteral("whatsapp"));
    }

    // The AI reply replaces the whole text; an empty or failed answer leaves it.
    void aiReplyReplacesTheText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("after");
        QTest::newRow("suggestion") << 200 << QByteArray(R"({"suggestion":"10:30 works, see you then."})")
                                    << "10:30 works, see you then.";
        QTest::newRow("reply key") << 200 << QByteArray(R"({"reply":"Booked."})") << "Booked.";
        QTest::newRow("empty") << 200 << QByteArray(R"({"suggestion":""})") << "Let me check";
        QTest::newRow("none") << 200 << QByteArray(R"({})") << "Let me check";
        QTest::newRow("failed") << 503 << QByteArray(R"({"error":"busy"})") << "Let me check";
    }
    void aiReplyReplacesTheText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, after);
        f.service->on("POST", kThreads + QStringLiteral("/th_dana/ai-reply"),
                      Reply::text(status, answer, "application/json"));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(openRow(inbox, 0));
        QVERIFY(typeMessage(QStringLiteral("Let me check")));
        QVERIFY(h.click(QStringLiteral("messagesAiReply")));
        QTRY_COMPARE(f.service->countOf("POST", kThreads + QStringLiteral("/th_dana/ai-reply")), 1);
        QCOMPARE(lastBody(f, "POST", kThreads + QStringLiteral("/th_dana/ai-reply")), QByteArray(R"({"tone":"professional"})"));
        QTRY_VERIFY(!inbox->aiPending());
        QCOMPARE(h.text(QStringLiteral("messagesComposer")), after);
    }

    // An AI reply that lands after the user typed on, or after another thread was opened,
    // leaves the text alone; while one is out the button waits.
    void lateAiReplyLeavesTheText_data()
    {
        QTest::addColumn<bool>("typeOn");
        QTest::newRow("typed on") << true;
        QTest::newRow("another thread") << false;
    }
    void lateAiReplyLeavesTheText()
    {
        QFETCH(bool, typeOn);
        f.service->on("POST", kThreads + QStringLiteral("/*"),
                      Reply::held(Reply::json(Json{{"suggestion", "A written reply"}})));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(openRow(inbox, 0));
        QVERIFY(typeMessage(QStringLiteral("Draft")));
        QVERIFY(h.click(QStringLiteral("messagesAiReply")));
        QTRY_VERIFY(inbox->aiPending());
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(h.shown(QStringLiteral("messagesAiPending")));
        QVERIFY(!h.enabled(QStringLiteral("messagesAiReply")));
        QString expected;
        if (typeOn) {
            QVERIFY(typeMessage(QStringLiteral("Draft, typed on")));
            expected = QStringLiteral("Draft, typed on");
        } else {
            QVERIFY(h.click(QStringLiteral("messagesBack")));
            QTRY_VERIFY(row(1));
            QVERIFY(openRow(inbox, 1));
            QCOMPARE(inbox->thread().id, QStringLiteral("th_okafor"));
            // The new thread's button is free at once.
            QVERIFY(!inbox->aiPending());
            expected = QStringLiteral("Draft");
        }
        f.service->releaseHeld();
        QTRY_COMPARE(f.service->heldCount(), 0);
        QVERIFY(waitPast(std::chrono::milliseconds(50)));
        QTRY_VERIFY(!inbox->aiPending());
        QCOMPARE(h.text(QStringLiteral("messagesComposer")), expected);
    }

    // Answers that land after the sheet closed change nothing of it.
    void answersAfterCloseAreDropped()
    {
        f.service->on("GET", kThreads + QStringLiteral("/*"), Reply::held(Reply::json(messages({{"inbound", "late"}}))));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QTRY_VERIFY(row(0));
        QVERIFY(h.click(row(0)));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(inbox->loadingThread());
        QVERIFY(h.shown(QStringLiteral("messagesThreadLoading")));
        QString thread;
        for (const RecordedRequest& request : f.service->requests())
            if (request.path.startsWith(kThreads + QLatin1Char('/')))
                thread = request.path;
        pressKey(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_sheet);
        f.service->releaseHeld();
        // Once the answer has reached the program: no sheet again, no notice, nothing left
        // for the shell to show.
        QTRY_COMPARE(f.answersTaken("GET", thread), 1);
        QVERIFY(f.roundTrip());
        QVERIFY(!h.window->findChild<QObject*>(QStringLiteral("messagesInboxSheet")));
        QVERIFY(h.notices().isEmpty());
        QVERIFY(!f.controller->lastActionError());
    }

    // By the keyboard alone: Tab reaches a thread and Enter opens it; in the thread Tab
    // reaches the AI reply, the text and Send, and Enter in the text sends it.
    void keyboardWorksTheInbox()
    {
        f.service->on("POST", kThreads + QStringLiteral("/th_okafor/send"), Reply::json(Json{{"ok", true}}));
        MessagesInboxSheetState* inbox = open();
        QVERIFY(inbox);
        QTRY_COMPARE(inbox->threads()->count(), 3);
        QVERIFY(h.laidOut());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QQuickItem* first = tabTo(h.window.get(), QStringLiteral("messagesThreadRowTap"));
        QVERIFY(first);
        QCOMPARE(first, row(0));
        QVERIFY(focusRingShown(first));
        pressKey(h.window.get(), Qt::Key_Tab);
        QCOMPARE(h.window->activeFocusItem(), row(1));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(inbox->threadOpen() && !inbox->loadingThread());
        QCOMPARE(inbox->thread().id, QStringLiteral("th_okafor"));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("messagesAiReply")));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("messagesSend")));
        QQuickItem* text = tabTo(h.window.get(), QStringLiteral("messagesComposer"));
        QVERIFY(text);
        typeInboxKeys(h.window.get(), "Thanks");
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_COMPARE(lastBody(f, "POST", kThreads + QStringLiteral("/th_okafor/send")), QByteArray(R"({"body":"Thanks"})"));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("messagesBack")));
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_VERIFY(!inbox->threadOpen());
    }
};

QUORVEX_TEST_MAIN(TestMessagesInboxSheet)
#include "tst_messages_inbox_sheet.moc"
