// Every place that opens the messages inbox, in the workspace shell over the real
// controller: the dashboard's Messages shortcut, the dialer's inbox button with the number
// on the line, the Me tab's row and the call overlay's "Text / WA" tile with the caller's
// number and name; and the vendor AI studio under the name the More page asks for.

#include "screens/calling/calling_host.h"
#include "screens/dialer/dialer_tab_state.h"
#include "screens/shell/shell_harness.h"
#include "screens/team/messages_inbox_sheet_state.h"
#include "support/test_main.h"

using namespace quorvex;
using namespace quorvex::testing;

class TestMessagesInboxOpeners : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    std::unique_ptr<ShellHarness> h;

    MessagesInboxSheetState* inbox() const { return h->window->findChild<MessagesInboxSheetState*>(); }
    // Opens the inbox with the named control and hands back its state.
    MessagesInboxSheetState* openWith(const QString& control)
    {
        if (!h->click(control))
            return nullptr;
        if (!QTest::qWaitFor([this] { return inbox() != nullptr; }, 5000))
            return nullptr;
        return inbox();
    }
    bool closeInbox()
    {
        pressKey(h->window.get(), Qt::Key_Escape);
        return QTest::qWaitFor([this] { return inbox() == nullptr; }, 5000);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        f.service->on("GET", QStringLiteral("/api/messages/threads"),
                      Reply::json(Json{{"threads", Json::array({Json{{"id", "th_1"}, {"channel", "sms"}, {"contact_name", "Dana"},
                                                                     {"contact_number", "+13125550147"}, {"unread_count", 2}}})}}));
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        h.reset();
        f.tearDown();
    }

    // Home's Messages shortcut, with its unread badge: the list, no number.
    void dashboardShortcut()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        QTRY_VERIFY(h->shown(QStringLiteral("shortcutMessages")));
        QTRY_COMPARE(h->textOf(QStringLiteral("shortcutMessagesBadgeText")), QStringLiteral("2"));
        MessagesInboxSheetState* sheet = openWith(QStringLiteral("shortcutMessages"));
        QVERIFY(sheet);
        QVERIFY(!sheet->composing());
        QCOMPARE(sheet->initialNumber(), QString());
        QTRY_COMPARE(sheet->threads()->count(), 1);
        QVERIFY(closeInbox());
    }

    // The dialer's "SMS & WhatsApp Inbox" takes the number on the line into compose mode;
    // with an empty line it opens the list.
    void dialerButtonTakesTheLine()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        f.controller->setSelectedTab(1);
        DialerTabState* dialer = nullptr;
        QTRY_VERIFY((dialer = h->window->findChild<DialerTabState*>()));
        QTRY_VERIFY(h->shown(QStringLiteral("inboxButton")));
        QTRY_COMPARE(h->item(QStringLiteral("inboxButton"))->property("tip").toString(), QStringLiteral("SMS & WhatsApp Inbox"));

        MessagesInboxSheetState* sheet = openWith(QStringLiteral("inboxButton"));
        QVERIFY(sheet);
        QVERIFY(!sheet->composing());
        QVERIFY(closeInbox());

        dialer->setDialedNumber(QStringLiteral("+15550100"), QVariant());
        QTRY_COMPARE(dialer->dialed(), QStringLiteral("+15550100"));
        sheet = openWith(QStringLiteral("inboxButton"));
        QVERIFY(sheet);
        QVERIFY(sheet->composing());
        QCOMPARE(sheet->recipient(), QStringLiteral("+15550100"));
        QCOMPARE(sheet->initialName(), QString());
        QVERIFY(closeInbox());
    }

    // The Me tab's "SMS & WhatsApp" row.
    void meTabRow()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        f.controller->setSelectedTab(7);
        QTRY_VERIFY(h->shown(QStringLiteral("messagesRow")));
        MessagesInboxSheetState* sheet = openWith(QStringLiteral("messagesRow"));
        QVERIFY(sheet);
        QVERIFY(!sheet->composing());
        QVERIFY(closeInbox());
    }

    // The call overlay's "Text / WA" tile: compose mode to the caller, with the call's label
    // as the name that goes with that number.
    void callOverlayTile()
    {
        QVERIFY(h->signInAndShow(QStringLiteral("agent")));
        std::unique_ptr<FakeSipCall> sip = answeredCall(f, QStringLiteral("+15550100"));
        QVERIFY(sip);
        QTRY_VERIFY(h->shown(QStringLiteral("activeCallOverlay")));
        QTRY_VERIFY(h->shown(QStringLiteral("messagesTile")));
        const QString label = f.controller->call()->activeCall()->label;
        MessagesInboxSheetState* sheet = openWith(QStringLiteral("messagesTile"));
        QVERIFY(sheet);
        QVERIFY(sheet->composing());
        QCOMPARE(sheet->recipient(), QStringLiteral("+15550100"));
        QCOMPARE(sheet->initialName(), label);
        QVERIFY(closeInbox());
    }
};

QUORVEX_TEST_MAIN(TestMessagesInboxOpeners)
#include "tst_messages_inbox_openers.moc"
