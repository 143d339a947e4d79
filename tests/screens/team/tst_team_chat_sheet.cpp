// The staff chat sheet as a user works it, over the real controller and the fake service,
// with colleagues' events pushed over the real socket: the rooms list, a room with its
// bubbles, sending and receiving, the message menu with reply and delete, the blocked view,
// plain text and long words, the keyboard alone, and the room given up as the sheet closes.

#include "team_chat_fixture.h"
#include "screens/settings/settings_harness.h"
#include "screens/team/team_chat_rules.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QTimeZone>

#include <functional>

using namespace quorvex;
using namespace quorvex::testing;

namespace {

const QByteArray kChatHost =
    "function openSheet() { return Sheets.open(SheetCatalog.TeamChat, w.contentItem, { controller: w.controller }); }";

Json deskPage()
{
    Json quoted = chatMessage("m2", "usr_agent", "Thanks! I'll call him.", "2026-07-03T09:01:00Z");
    quoted["reply_to"] = Json{{"sender_name", "Priya Shah"}, {"preview", "Crown approved"}, {"deleted", false}};
    Json files = chatMessage("m3", "usr_tom", "", "2026-07-03T09:02:00Z");
    files["sender_name"] = "Tom Alvarez";
    files["attachments"] = Json::array({Json{{"filename", "okafor_xray.png"}}});
    Json system = chatMessage("m0", nullptr, "Priya created the group", "2026-07-03T08:00:00Z");
    system["kind"] = "system";
    return chatPage(Json::array({system, chatMessage("m1", "usr_priya", "Crown approved", "2026-07-03T09:00:00Z"), quoted, files}));
}

} // namespace

class TestTeamChatSheet : public QObject {
    Q_OBJECT

    TeamChatFixture t;
    ControllerFixture& f = t.f;
    SettingsHarness h;
    QPointer<QObject> sheet;

    TeamChatSheetState* chat() const { return sheet ? qvariant_cast<TeamChatSheetState*>(sheet->property("chat")) : nullptr; }

    bool openSheet()
    {
        if (!h.show(f.controller, kChatHost, 900, 900))
            return false;
        QVariant result;
        QMetaObject::invokeMethod(h.window.get(), "openSheet", Q_RETURN_ARG(QVariant, result));
        sheet = qvariant_cast<QObject*>(result);
        return sheet && QTest::qWaitFor([this] { return chat() && !chat()->loading() && h.shown(QStringLiteral("teamChatRooms")); }, 5000);
    }
    bool openDesk()
    {
        if (!openSheet() || !h.click(roomRow(0)))
            return false;
        return QTest::qWaitFor([this] { return chat()->roomOpen() && !chat()->opening(); }, 5000)
            && QTest::qWaitFor([this] { return h.shown(QStringLiteral("teamChatBubble")); }, 5000);
    }
    // The message menu is there (open, or still on its way out).
    bool menuOpen() const { return h.window->findChild<QObject*>(QStringLiteral("teamChatMessageMenu")) != nullptr; }
    QQuickItem* roomRow(int index) const
    {
        const QList<QQuickItem*> rows = findItems(h.window.get(), QStringLiteral("teamChatRoomRowTap"));
        return index < rows.size() ? rows.at(index) : nullptr;
    }
    // The bubble of the message with this id.
    QQuickItem* bubble(const QString& id) const
    {
        for (QQuickItem* b : findItems(h.window.get(), QStringLiteral("teamChatBubble")))
            if (b->property("record").value<TeamChatMessage>().id == id)
                return b;
        return nullptr;
    }
    QString bubbleText(const QString& id, const QString& part) const
    {
        QQuickItem* item = SettingsHarness::within(bubble(id), part);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

private Q_SLOTS:
    void init()
    {
        t.setUp(this);
        f.service->on("GET", kDeskMessages, Reply::json(deskPage()));
    }
    void cleanup()
    {
        h.close();
        t.tearDown();
    }

    void roomsList()
    {
        QVERIFY(openSheet());
        QCOMPARE(h.text(QStringLiteral("teamChatTitle")), QStringLiteral("Staff Chat"));
        QCOMPARE(h.text(QStringLiteral("teamChatSubtitle")), QStringLiteral("Live"));
        QVERIFY(!h.shown(QStringLiteral("teamChatBack")));
        QVERIFY(h.shown(QStringLiteral("teamChatNewGroup")));
        QVERIFY(h.shown(QStringLiteral("teamChatNewChat")));
        QCOMPARE(textsOfItems(QStringLiteral("teamChatRoomTitle")), (QStringList{"Front desk", "Priya Shah"}));
        QCOMPARE(textsOfItems(QStringLiteral("teamChatRoomPreview")), (QStringList{"Chair 3 is free", "No messages yet"}));
        QCOMPARE(h.text(QStringLiteral("teamChatRoomBadgeText")), QStringLiteral("3"));
        // The direct room's avatar carries Priya's presence; the group's none.
        const QList<QQuickItem*> rows = findItems(h.window.get(), QStringLiteral("teamChatRoomRow"));
        QCOMPARE(rows.size(), 2);
        QVERIFY(!SettingsHarness::within(rows.at(0), QStringLiteral("teamChatPresenceDot"))->isVisible());
        QQuickItem* dot = SettingsHarness::within(rows.at(1), QStringLiteral("teamChatPresenceDot"));
        QVERIFY(dot->isVisible());
        QCOMPARE(dot->property("color").value<QColor>(), QColor("#22C55E"));

        // "New chat" shows the picker, back returns.
        QVERIFY(h.click(QStringLiteral("teamChatNewChat")));
        QTRY_COMPARE(h.text(QStringLiteral("teamChatTitle")), QStringLiteral("Message a colleague"));
        QTRY_COMPARE(findItems(h.window.get(), QStringLiteral("teamChatPersonRow")).size(), 4);
        QVERIFY(!h.shown(QStringLiteral("teamChatGroupName")));
        QVERIFY(h.click(QStringLiteral("teamChatBack")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatRooms")));
    }

    // A message arriving in another room reorders the service's list, but the rows hold
    // still while the pointer is over them: the click lands on the room the user aimed at,
    // and the keyboard goes to its composer. Once the pointer leaves, the order follows.
    void roomsHoldStillUnderThePointer()
    {
        QVERIFY(openSheet());
        QCOMPARE(titlesInOrder(), (QStringList{"Front desk", "Priya Shah"}));
        QQuickItem* priya = roomRow(1);
        QVERIFY(priya);
        QVERIFY(waitUntilSteady(h.window.get(), priya)); // the sheet has risen
        const QPoint aim = priya->mapToScene(QPointF(priya->width() / 2, priya->height() / 2)).toPoint();
        QTest::mouseMove(h.window.get(), aim);
        QTRY_VERIFY(chat()->holdOrder());

        // The desk room has news: the service lists it first now, with its new preview.
        Json rooms = chatRooms();
        Json& list = rooms["rooms"];
        std::swap(list[0], list[1]);
        list[1]["last_preview"] = "Chair 5 too";
        f.service->on("GET", kRoomsPath, Reply::json(rooms));
        const int reads = f.service->countOf("GET", kRoomsPath);
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m20", "usr_priya", "Chair 5 too", "2026-07-03T09:30:00Z")}});
        QTRY_VERIFY(f.service->countOf("GET", kRoomsPath) > reads);
        QTRY_COMPARE(textsOfItems(QStringLiteral("teamChatRoomPreview")).contains(QStringLiteral("Chair 5 too")), true);
        QCOMPARE(titlesInOrder(), (QStringList{"Front desk", "Priya Shah"}));
        QCOMPARE(chat()->rooms().first().id, QStringLiteral("room_priya"));

        // The room under the pointer is the one that opens, its composer in focus.
        QTest::mouseClick(h.window.get(), Qt::LeftButton, Qt::NoModifier, aim);
        QTRY_VERIFY(chat()->roomOpen());
        QCOMPARE(chat()->room()->id, QStringLiteral("room_priya"));
        QTRY_VERIFY(h.window->activeFocusItem());
        QTRY_COMPARE(h.window->activeFocusItem()->objectName(), QStringLiteral("teamChatComposer"));

        // Back on the list with the pointer elsewhere: the service's order.
        QTest::mouseMove(h.window.get(), QPoint(2, 2));
        QVERIFY(h.click(QStringLiteral("teamChatBack")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatRooms")));
        QTest::mouseMove(h.window.get(), QPoint(2, 2));
        QTRY_VERIFY(!chat()->holdOrder());
        QTRY_COMPARE(titlesInOrder(), (QStringList{"Priya Shah", "Front desk"}));
    }

    void aRoomWithItsBubbles()
    {
        QVERIFY(openDesk());
        QCOMPARE(h.text(QStringLiteral("teamChatTitle")), QStringLiteral("Front desk"));
        QCOMPARE(h.text(QStringLiteral("teamChatSubtitle")), QStringLiteral("3 members · 2 online"));
        QVERIFY(h.shown(QStringLiteral("teamChatMute")));
        QVERIFY(!h.shown(QStringLiteral("teamChatCall")));
        QCOMPARE(f.controller->openTeamRoomId(), std::optional<QString>(QStringLiteral("room_desk")));
        // A notice is one centred line, no bubble.
        QVERIFY(!SettingsHarness::within(bubble(QStringLiteral("m0")), QStringLiteral("teamChatBubbleCard"))->isVisible());
        QCOMPARE(bubbleText(QStringLiteral("m0"), QStringLiteral("teamChatSystemLine")), QStringLiteral("Priya created the group"));
        // Others at the left, the user's own at the right.
        const qreal width = h.item(QStringLiteral("teamChatMessages"))->width();
        QQuickItem* theirs = SettingsHarness::within(bubble(QStringLiteral("m1")), QStringLiteral("teamChatBubbleCard"));
        QQuickItem* mine = SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleCard"));
        QVERIFY(theirs->x() < width / 2);
        QVERIFY(mine->x() + mine->width() > width / 2);
        // In a group, others' names; the quote; files; the receipt under the newest own message.
        QCOMPARE(bubbleText(QStringLiteral("m3"), QStringLiteral("teamChatBubbleSender")), QStringLiteral("Tom Alvarez"));
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatBubbleSender")), QString());
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatQuoteSender")), QStringLiteral("Priya Shah"));
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatQuoteText")), QStringLiteral("Crown approved"));
        QCOMPARE(bubbleText(QStringLiteral("m3"), QStringLiteral("teamChatAttachment")), QStringLiteral("okafor_xray.png"));
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatReceipt")), QStringLiteral("Sent"));
        QCOMPARE(bubbleText(QStringLiteral("m1"), QStringLiteral("teamChatReceipt")), QString());
        QCOMPARE(bubbleText(QStringLiteral("m1"), QStringLiteral("teamChatBubbleTime")),
                 TeamChatRules::timeText(QDateTime(QDate(2026, 7, 3), QTime(9, 0), QTimeZone::utc())));

        QVERIFY(h.click(QStringLiteral("teamChatBack")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatRooms")));
        QCOMPARE(f.controller->openTeamRoomId(), std::nullopt);
    }

    // Typing sends one typing request, the send button the message; a colleague's message
    // and typing arrive over the socket.
    void sendingAndReceiving()
    {
        Timing::set(Delay::TypingSendSpacing, std::chrono::hours(1));
        Timing::set(Delay::TypingShown, std::chrono::hours(1));
        f.service->on("POST", kDeskMessages,
                      Reply::json(201, Json{{"message", chatMessage("m9", "usr_agent", "On my way", "2026-07-03T09:09:00Z")}}));
        QVERIFY(openDesk());
        QVERIFY(typeInto(h.window.get(), h.item(QStringLiteral("teamChatComposer")), QStringLiteral("On my way")));
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/team/rooms/room_desk/typing")), 1);
        QVERIFY(h.click(QStringLiteral("teamChatSend")));
        QTRY_VERIFY(bubble(QStringLiteral("m9")));
        QCOMPARE(textAt(f.service->requestsTo("POST", kDeskMessages).first().json(), "body"), QStringLiteral("On my way"));
        QTRY_COMPARE(h.text(QStringLiteral("teamChatComposer")), QString());
        QCOMPARE(bubbleText(QStringLiteral("m9"), QStringLiteral("teamChatReceipt")), QStringLiteral("Sent"));

        t.push("team:typing", Json{{"room_id", "room_desk"}, {"user_id", "usr_priya"}, {"name", "Priya Shah"}});
        QTRY_COMPARE(h.text(QStringLiteral("teamChatTyping")), QStringLiteral("Priya Shah is typing…"));
        t.push("team:message", Json{{"room_id", "room_desk"}, {"message", chatMessage("m10", "usr_priya", "Great", "2026-07-03T09:10:00Z")}});
        QTRY_VERIFY(bubble(QStringLiteral("m10")));
        QTRY_VERIFY(!h.shown(QStringLiteral("teamChatTyping")));
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/team/rooms/room_desk/read")), 1);
        t.push("team:read", Json{{"room_id", "room_desk"}, {"user_id", "usr_priya"}, {"at", "2026-07-03T09:11:00Z"}});
        QTRY_COMPARE(bubbleText(QStringLiteral("m9"), QStringLiteral("teamChatReceipt")), QStringLiteral("Seen by 1"));
        QCOMPARE(SettingsHarness::within(bubble(QStringLiteral("m9")), QStringLiteral("teamChatReceiptTick"))->property("color").value<QColor>(),
                 QColor("#86EFAC"));
    }

    // A read turns the receipt under the user's newest message to "Seen by 1" and changes
    // nothing else: no row of the list changes, and the other bubbles stay as they were.
    void aReadChangesOnlyTheReceipt()
    {
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_agent", "Morning", "2026-07-03T09:00:00Z"),
                                                        chatMessage("m2", "usr_priya", "Hi", "2026-07-03T09:01:00Z"),
                                                        chatMessage("m3", "usr_agent", "Chair 3 is free", "2026-07-03T09:02:00Z")}))));
        QVERIFY(openDesk());
        QTRY_VERIFY(bubble(QStringLiteral("m3")));
        const QStringList ids{"m1", "m2", "m3"};
        QList<QQuickItem*> bubbles;
        QList<QColor> ticks;
        for (const QString& id : ids) {
            bubbles.append(bubble(id));
            ticks.append(SettingsHarness::within(bubble(id), QStringLiteral("teamChatReceiptTick"))->property("color").value<QColor>());
        }
        QCOMPARE(bubbleText(QStringLiteral("m3"), QStringLiteral("teamChatReceipt")), QStringLiteral("Sent"));
        QSignalSpy rowsChanged(chat()->messagesModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy lastMine(chat(), &TeamChatSheetState::lastMineIdChanged);

        t.push("team:read", Json{{"room_id", "room_desk"}, {"user_id", "usr_priya"}, {"at", "2026-07-03T09:03:00Z"}});
        QTRY_COMPARE(bubbleText(QStringLiteral("m3"), QStringLiteral("teamChatReceipt")), QStringLiteral("Seen by 1"));
        QCOMPARE(SettingsHarness::within(bubble(QStringLiteral("m3")), QStringLiteral("teamChatReceiptTick"))->property("color").value<QColor>(),
                 QColor("#86EFAC"));
        QCOMPARE(rowsChanged.count(), 0);
        QCOMPARE(lastMine.count(), 0);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(bubble(ids.at(i)), bubbles.at(i));
            QCOMPARE(bubbleText(ids.at(i), QStringLiteral("teamChatReceipt")), QString());
            QCOMPARE(SettingsHarness::within(bubble(ids.at(i)), QStringLiteral("teamChatReceiptTick"))->property("color").value<QColor>(),
                     ticks.at(i));
        }
        QCOMPARE(bubble(QStringLiteral("m3")), bubbles.at(2));
    }

    // The menu of a message: reply for every message, delete for the user's own, after
    // the confirmation; the deleted message then shows as such and has no menu.
    void replyAndDelete()
    {
        f.service->on("DELETE", QStringLiteral("/api/team/messages/m2"), Reply::json(Json{{"ok", true}}));
        QVERIFY(openDesk());
        QVERIFY(h.click(SettingsHarness::within(bubble(QStringLiteral("m1")), QStringLiteral("teamChatBubbleTap"))));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuReply")));
        QVERIFY(!h.shown(QStringLiteral("teamChatMenuDelete")));
        QVERIFY(h.click(QStringLiteral("teamChatMenuReply")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatReplyBanner")));
        QCOMPARE(h.text(QStringLiteral("teamChatReplyTitle")), QStringLiteral("Replying to usr_priya"));
        QCOMPARE(h.text(QStringLiteral("teamChatReplyBody")), QStringLiteral("Crown approved"));
        QTRY_VERIFY(!menuOpen());
        QVERIFY(h.click(QStringLiteral("teamChatReplyClose")));
        QTRY_VERIFY(!h.shown(QStringLiteral("teamChatReplyBanner")));

        // A file without text: "File" in the banner.
        QVERIFY(h.click(SettingsHarness::within(bubble(QStringLiteral("m3")), QStringLiteral("teamChatBubbleTap"))));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuReply")));
        QVERIFY(h.click(QStringLiteral("teamChatMenuReply")));
        QTRY_COMPARE(h.text(QStringLiteral("teamChatReplyBody")), QStringLiteral("File"));

        QTRY_VERIFY(!menuOpen());
        QVERIFY(h.click(SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleTap"))));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuDelete")));
        QVERIFY(h.click(QStringLiteral("teamChatMenuDelete")));
        QTRY_VERIFY(h.shown(QStringLiteral("confirmDeleteAction")));
        QCOMPARE(h.text(QStringLiteral("confirmDeleteTitle")), QStringLiteral("Delete message?"));
        QCOMPARE(h.text(QStringLiteral("confirmDeleteWarning")), QStringLiteral("It is removed for everyone in this chat."));
        // Cancel deletes nothing.
        QVERIFY(h.click(QStringLiteral("confirmDeleteCancel")));
        QTRY_VERIFY(!h.window->findChild<QObject*>(QStringLiteral("confirmDeleteDialog")));
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/team/messages/m2")), 0);
        QTRY_VERIFY(!menuOpen());

        QVERIFY(h.click(SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleTap"))));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuDelete")));
        QVERIFY(h.click(QStringLiteral("teamChatMenuDelete")));
        QTRY_VERIFY(h.shown(QStringLiteral("confirmDeleteAction")));
        QVERIFY(h.click(QStringLiteral("confirmDeleteAction")));
        QTRY_COMPARE(f.service->countOf("DELETE", QStringLiteral("/api/team/messages/m2")), 1);
        // It turns into a deleted message when its update arrives.
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatBubbleBody")), QStringLiteral("Thanks! I'll call him."));
        Json deleted = chatMessage("m2", "usr_agent", "", "2026-07-03T09:01:00Z");
        deleted["deleted"] = true;
        deleted["reply_to"] = Json{{"sender_name", "Priya Shah"}, {"preview", "Crown approved"}};
        t.push("team:update", Json{{"room_id", "room_desk"}, {"message", deleted}});
        QTRY_COMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatBubbleBody")), QStringLiteral("This message was deleted"));
        QVERIFY(SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleBody"))->property("font").value<QFont>().italic());
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatQuoteSender")), QString());
        QCOMPARE(bubbleText(QStringLiteral("m2"), QStringLiteral("teamChatReceipt")), QString());
        QVERIFY(!SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleTap"))->isEnabled());
    }

    // Outside text is shown as it is written, never as markup; a long word wraps inside
    // the bubble, which keeps to 78 % of the width.
    void plainTextAndLongWords()
    {
        const QString markup = QStringLiteral("<b>bold</b> <img src=\"https://evil.test/x.png\"> &amp;");
        const QString word = QString(400, QLatin1Char('w'));
        f.service->on("GET", kDeskMessages,
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", markup.toUtf8().constData(), "2026-07-03T09:00:00Z"),
                                                        chatMessage("m2", "usr_priya", word.toUtf8().constData(), "2026-07-03T09:01:00Z")}))));
        QVERIFY(openDesk());
        QQuickItem* body = SettingsHarness::within(bubble(QStringLiteral("m1")), QStringLiteral("teamChatBubbleBody"));
        QCOMPARE(body->property("text").toString(), markup);
        QCOMPARE(body->property("textFormat").toInt(), int(Qt::PlainText));
        QTRY_VERIFY(bubble(QStringLiteral("m2")));
        QQuickItem* card = SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleCard"));
        QQuickItem* longBody = SettingsHarness::within(bubble(QStringLiteral("m2")), QStringLiteral("teamChatBubbleBody"));
        const qreal width = h.item(QStringLiteral("teamChatMessages"))->width();
        QVERIFY(card->width() <= width * 0.78 + 1);
        QVERIFY(longBody->property("lineCount").toInt() > 1);
        QVERIFY(longBody->property("contentWidth").toReal() <= longBody->width() + 1);
    }

    // A right-to-left name starts where the others do: in the picker, the rooms list and
    // the room's header.
    void rightToLeftNamesStartLikeTheOthers()
    {
        const Json me = chatPerson("usr_agent", "Sam Agent", "online", "1002");
        const Json layla = chatPerson("usr_layla", "\u0644\u064a\u0644\u0649 \u062d\u062f\u0627\u062f", "online", "1011");
        f.service->on("GET", kPeoplePath, Reply::json(Json{{"people", Json::array({layla, chatPerson("usr_tom", "Tom Alvarez", "dnd", "1009")})}}));
        f.service->on("GET", kRoomsPath,
                      Reply::json(Json{{"rooms", Json::array({Json{{"id", "room_layla"}, {"kind", "dm"}, {"last_preview", "\u0634\u0643\u0631\u0627\u064b"},
                                                                     {"members", Json::array({me, layla})}}})}}));
        f.service->on("GET", QStringLiteral("/api/team/rooms/room_layla/messages"), Reply::json(chatPage(Json::array())));
        QVERIFY(openSheet());
        const auto startsLeft = [](QQuickItem* text) {
            return text && text->property("effectiveHorizontalAlignment").toInt() == Qt::AlignLeft;
        };
        QVERIFY(startsLeft(h.item(QStringLiteral("teamChatRoomTitle"))));
        QVERIFY(startsLeft(h.item(QStringLiteral("teamChatRoomPreview"))));
        QVERIFY(h.click(roomRow(0)));
        QTRY_VERIFY(chat()->roomOpen());
        QTRY_COMPARE(h.text(QStringLiteral("teamChatTitle")), QString::fromUtf8("\u0644\u064a\u0644\u0649 \u062d\u062f\u0627\u062f"));
        QVERIFY(startsLeft(h.item(QStringLiteral("teamChatTitle"))));
        QVERIFY(h.click(QStringLiteral("teamChatBack")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatNewChat")));
        QVERIFY(h.click(QStringLiteral("teamChatNewChat")));
        QTRY_COMPARE(findItems(h.window.get(), QStringLiteral("teamChatPersonName")).size(), 2);
        for (QQuickItem* name : findItems(h.window.get(), QStringLiteral("teamChatPersonName")))
            QVERIFY(startsLeft(name));
    }

    // Scrolled to the top, "Load earlier messages" asks for the page before the oldest
    // message shown; the messages in view stay where they were.
    void earlierMessagesFromTheTop()
    {
        Json newest = Json::array();
        for (int i = 10; i < 40; ++i)
            newest.push_back(chatMessage(("m" + std::to_string(i)).c_str(), "usr_priya", ("Line " + std::to_string(i)).c_str(),
                                         ("2026-07-03T09:" + std::to_string(i) + ":00Z").c_str()));
        t.answerPages(kDeskMessages, Reply::json(chatPage(newest, true)),
                      Reply::json(chatPage(Json::array({chatMessage("m1", "usr_priya", "Line 1", "2026-07-03T09:01:00Z"),
                                                        chatMessage("m2", "usr_priya", "Line 2", "2026-07-03T09:02:00Z")}))));
        QVERIFY(openDesk());
        QQuickItem* list = h.item(QStringLiteral("teamChatMessages"));
        // The newest message is in view, the button is not.
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QVERIFY(!h.shown(QStringLiteral("teamChatLoadOlder")));
        // Scrolled up to the top of the list, above its first message.
        QQuickItem* older = h.item(QStringLiteral("teamChatLoadOlder"));
        // (A jump to the end the opening left queued may come first: scrolled until it stays.)
        bool scrolled = false;
        QVERIFY(QTest::qWaitFor([&] {
            const bool atTop = scrolled && older->isVisible() && older->mapToScene({0, 0}).y() > list->mapToScene({0, 0}).y();
            if (!atTop)
                list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
            scrolled = true;
            return atTop;
        }, 5000));
        QQuickItem* first = bubble(QStringLiteral("m10"));
        QVERIFY(first);
        const qreal before = first->mapToScene({0, 0}).y();
        QVERIFY(h.click(QStringLiteral("teamChatLoadOlder")));
        QTRY_COMPARE(chat()->messages().size(), 32);
        QCOMPARE(f.service->requestsTo("GET", kDeskMessages).last().rawQuery, QStringLiteral("before=2026-07-03T09%3A10%3A00.000Z"));
        QTRY_VERIFY(!h.shown(QStringLiteral("teamChatLoadOlder")));
        QTRY_COMPARE(bubble(QStringLiteral("m10"))->mapToScene({0, 0}).y(), before);
    }

    void blockedView()
    {
        f.service->on("GET", kRoomsPath, Reply::json(403, Json{{"error", "Staff chat is turned off for your company."}}));
        QVERIFY(h.show(f.controller, kChatHost, 900, 900));
        QVariant result;
        QMetaObject::invokeMethod(h.window.get(), "openSheet", Q_RETURN_ARG(QVariant, result));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatBlockedView")));
        QCOMPARE(h.text(QStringLiteral("teamChatBlockedText")), QStringLiteral("Staff chat is turned off for your company."));
        QVERIFY(!h.shown(QStringLiteral("teamChatRoomsView")));
        QVERIFY(!h.shown(QStringLiteral("teamChatNewChat")));
        // "Try again" with the keyboard asks once more.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QVERIFY(tabTo(h.window.get(), QStringLiteral("teamChatTryAgain")));
        const int asked = f.service->countOf("GET", kRoomsPath);
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("GET", kRoomsPath), asked + 1);
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatBlockedView")));
        f.service->on("GET", kRoomsPath, Reply::json(chatRooms()));
        QVERIFY(h.click(QStringLiteral("teamChatTryAgain")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatRooms")));
        QVERIFY(!h.shown(QStringLiteral("teamChatBlockedView")));
    }

    // With the keyboard alone: a room row opens its room, the composer takes the text and
    // Tab leaves it for the send button; Escape closes the sheet, which gives the room up.
    void keyboardAlone()
    {
        f.service->on("POST", kDeskMessages,
                      Reply::json(201, Json{{"message", chatMessage("m9", "usr_agent", "Hi", "2026-07-03T09:09:00Z")}}));
        QVERIFY(openSheet());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QQuickItem* row = tabTo(h.window.get(), QStringLiteral("teamChatRoomRowTap"));
        QVERIFY(row);
        QVERIFY(focusRingShown(row));
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(chat()->roomOpen());
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatBubble")));
        QQuickItem* bubbleTap = tabTo(h.window.get(), QStringLiteral("teamChatBubbleTap"));
        QVERIFY(bubbleTap);
        pressKey(h.window.get(), Qt::Key_Space);
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuReply")));
        pressKey(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menuOpen());
        // The keyboard is back on the message.
        QTRY_COMPARE(h.window->activeFocusItem(), bubbleTap);
        QVERIFY(tabTo(h.window.get(), QStringLiteral("teamChatComposer")));
        QTest::keyClick(h.window.get(), 'H');
        QTest::keyClick(h.window.get(), 'i');
        QQuickItem* send = tabTo(h.window.get(), QStringLiteral("teamChatSend"), 3);
        QVERIFY(send);
        pressKey(h.window.get(), Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kDeskMessages), 1);
        QCOMPARE(f.controller->openTeamRoomId(), std::optional<QString>(QStringLiteral("room_desk")));
        pressKey(h.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QCOMPARE(f.controller->openTeamRoomId(), std::nullopt);
    }

    // Every control of every view with the keyboard alone, each worked with Enter or Space:
    // the header's buttons, the group picker's name, search, rows and create button, the
    // direct-chat picker and back, a room's earlier messages, mute, the message menu's reply
    // and delete (cancelled in its confirmation), the reply's close, and the call button.
    void everyControlByKeyboard()
    {
        Timing::set(Delay::TypingSendSpacing, std::chrono::hours(1));
        f.service->on("POST", kRoomsPath, Reply::json(201, Json{{"room_id", "room_desk"}}));
        t.answerPages(kPriyaMessages,
                      Reply::json(chatPage(Json::array({chatMessage("p2", "usr_priya", "See you at two", "2026-07-03T09:20:00Z", "room_priya"),
                                                        chatMessage("p3", "usr_agent", "Sure", "2026-07-03T09:21:00Z", "room_priya")}),
                                           true)),
                      Reply::json(chatPage(Json::array({chatMessage("p1", "usr_priya", "Morning", "2026-07-03T09:10:00Z", "room_priya")}))));
        QVERIFY(openSheet());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QQuickWindow* w = h.window.get();
        // Tab until the focus is on an item `wanted` accepts.
        const auto tabUntil = [w](const std::function<bool(QQuickItem*)>& wanted) -> QQuickItem* {
            for (int i = 0; i <= 120; ++i) {
                QQuickItem* focused = w->activeFocusItem();
                if (focused && wanted(focused))
                    return focused;
                QTest::keyClick(w, Qt::Key_Tab);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            }
            return nullptr;
        };
        // The item named `name`, or one inside it (a field's input).
        const auto inside = [this](const QString& name) {
            return [this, name](QQuickItem* focused) {
                QQuickItem* box = h.item(name);
                return box && (box == focused || box->isAncestorOf(focused));
            };
        };
        // Inside the item `of` gives.
        const auto insideOf = [](const std::function<QQuickItem*()>& of) {
            return [of](QQuickItem* focused) {
                QQuickItem* box = of();
                return box && box->isAncestorOf(focused);
            };
        };

        // A new group: its name, a search, a colleague ticked, created.
        QVERIFY(tabTo(w, QStringLiteral("teamChatNewGroup")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatGroupName")));
        QVERIFY(tabUntil(inside(QStringLiteral("teamChatGroupName"))));
        for (const char key : {'L', 'a', 'b'})
            QTest::keyClick(w, key);
        QVERIFY(tabUntil(inside(QStringLiteral("teamChatSearch"))));
        for (const char key : {'T', 'o', 'm'})
            QTest::keyClick(w, key);
        QTRY_COMPARE(findItems(w, QStringLiteral("teamChatPersonRow")).size(), 1);
        QVERIFY(tabTo(w, QStringLiteral("teamChatPersonRowTap")));
        pressKey(w, Qt::Key_Space);
        QTRY_COMPARE(chat()->selectedIds(), QStringList{QStringLiteral("usr_tom")});
        QVERIFY(tabTo(w, QStringLiteral("teamChatCreateGroup")));
        pressKey(w, Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", kRoomsPath), 1);
        const Json group = f.service->requestsTo("POST", kRoomsPath).first().json();
        QCOMPARE(textAt(group, "name"), QStringLiteral("Lab"));
        QCOMPARE(group.at("member_ids"), Json::array({"usr_tom"}));
        // The new room opens; back to the rooms.
        QTRY_VERIFY(chat()->roomOpen());
        QVERIFY(tabTo(w, QStringLiteral("teamChatBack")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(!chat()->roomOpen());

        // The direct-chat picker, and back.
        QVERIFY(tabTo(w, QStringLiteral("teamChatNewChat")));
        pressKey(w, Qt::Key_Space);
        QTRY_COMPARE(chat()->view(), TeamChatSheetState::People);
        QVERIFY(tabTo(w, QStringLiteral("teamChatBack")));
        pressKey(w, Qt::Key_Space);
        QTRY_COMPARE(chat()->view(), TeamChatSheetState::Rooms);

        // Priya's room: earlier messages, mute.
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatRooms")));
        QVERIFY(tabUntil(insideOf([this] { return findItems(h.window.get(), QStringLiteral("teamChatRoomRow")).value(1); })));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(bubble(QStringLiteral("p3")));
        QCOMPARE(f.controller->openTeamRoomId(), std::optional<QString>(QStringLiteral("room_priya")));
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatLoadOlder")));
        QVERIFY(tabTo(w, QStringLiteral("teamChatLoadOlder")));
        pressKey(w, Qt::Key_Return);
        QTRY_COMPARE(chat()->messages().size(), 3);
        QVERIFY(tabTo(w, QStringLiteral("teamChatMute")));
        pressKey(w, Qt::Key_Return);
        QTRY_COMPARE(f.service->countOf("POST", QStringLiteral("/api/team/rooms/room_priya/mute")), 1);

        // The menu of Priya's message: reply, then the reply's close.
        QVERIFY(tabUntil(insideOf([this] { return bubble(QStringLiteral("p2")); })));
        pressKey(w, Qt::Key_Space);
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuReply")));
        QVERIFY(tabTo(w, QStringLiteral("teamChatMenuReply")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatReplyBanner")));
        QTRY_VERIFY(!menuOpen());
        QVERIFY(tabTo(w, QStringLiteral("teamChatReplyClose")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(!h.shown(QStringLiteral("teamChatReplyBanner")));

        // The menu of the user's own message: delete, cancelled in the confirmation.
        QVERIFY(tabUntil(insideOf([this] { return bubble(QStringLiteral("p3")); })));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(h.shown(QStringLiteral("teamChatMenuDelete")));
        QVERIFY(tabTo(w, QStringLiteral("teamChatMenuDelete")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(h.shown(QStringLiteral("confirmDeleteCancel")));
        // The confirmation holds the keyboard, also once the menu that asked has closed.
        const auto dialogBox = [this] {
            QQuickItem* box = h.item(QStringLiteral("confirmDeleteCancel"));
            while (box && box->parentItem() && !box->parentItem()->inherits("QQuickOverlay"))
                box = box->parentItem();
            return box;
        };
        QTRY_VERIFY(!menuOpen());
        QTRY_VERIFY(dialogBox() && (dialogBox() == w->activeFocusItem() || dialogBox()->isAncestorOf(w->activeFocusItem())));
        QVERIFY(tabTo(w, QStringLiteral("confirmDeleteCancel")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(!h.window->findChild<QObject*>(QStringLiteral("confirmDeleteDialog")));
        QTRY_VERIFY(!menuOpen());
        QCOMPARE(f.service->countOf("DELETE", QStringLiteral("/api/team/messages/p3")), 0);

        // The call button calls Priya (the call may end at once without a phone line); the sheet goes.
        QString called;
        QObject watch;
        connect(f.controller->call(), &CallState::activeCallChanged, &watch, [this, &called] {
            if (const std::optional<ActiveSoftphoneCall> call = f.controller->call()->activeCall(); call && called.isEmpty())
                called = call->number;
        });
        QVERIFY(tabTo(w, QStringLiteral("teamChatCall")));
        pressKey(w, Qt::Key_Return);
        QTRY_VERIFY(!sheet);
        QCOMPARE(called, QStringLiteral("1008"));
    }

private:
    // The room titles as they stand on screen, top to bottom.
    QStringList titlesInOrder() const
    {
        QList<QQuickItem*> rows = findItems(h.window.get(), QStringLiteral("teamChatRoomRow"));
        rows.removeIf([](QQuickItem* row) { return !row->isVisible(); });
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QStringList out;
        for (QQuickItem* row : rows)
            out << SettingsHarness::within(row, QStringLiteral("teamChatRoomTitle"))->property("text").toString();
        return out;
    }
    QStringList textsOfItems(const QString& name) const
    {
        QStringList out;
        for (QQuickItem* i : findItems(h.window.get(), name))
            out << i->property("text").toString();
        return out;
    }
};

QUORVEX_TEST_MAIN(TestTeamChatSheet)
#include "tst_team_chat_sheet.moc"
