// The dialer tab over the real controller and the fake service: typing, pasting and the
// keys give what the dial-number rules say, Enter places the call through Kamailio, a dial
// link fills the number; Recent's filter and the missed badge; Contacts' search, power
// dialer and the directory's refresh while shown; the extension switcher re-registers;
// the rates sheet follows the controller while open.

#include "controller/admin_area.h"
#include "controller/billing_area.h"
#include "controller/controller_kamailio.h"
#include "dialer_harness.h"
#include "screens/dialer/directory_view_state.h"
#include "screens/calling/crm_caller_sheet_state.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>

using namespace quorvex;
using namespace quorvex::testing;
using namespace std::chrono_literals;

namespace {

const QString kRates = QStringLiteral("/api/mobile/rates");
const QString kDialerContacts = QStringLiteral("/api/mobile/crm/contacts");
const QString kDialerLive = QStringLiteral("/api/callcenter/live");
const QString kCallsSync = QStringLiteral("/api/mobile/calls/sync");

Json dialerCallRecord(int i, bool missed)
{
    return Json{{"call_uuid", QStringLiteral("cdr_%1").arg(i).toStdString()},
                {"direction", missed ? "inbound" : "outbound"},
                {"caller_id", missed ? "5550" + std::to_string(100 + i) : "1002"},
                {"callee_id", missed ? "1002" : "5550" + std::to_string(100 + i)},
                {"disposition", missed ? "NO_ANSWER" : "ANSWERED"},
                {"created_at", "2026-01-05T10:00:00Z"}};
}

Json rateRow(const char* country, const char* prefix, double perMinute)
{
    return Json{{"country_name", country}, {"destination_prefix", prefix}, {"sell_rate_per_min", perMinute}};
}

} // namespace

class TestDialerTab : public QObject {
    Q_OBJECT
private:
    ControllerFixture f;
    ControllerKamailio pbx;
    DialerHarness h;

    static bool throughKamailio(const QByteArray& test)
    {
        return test == "enterPlacesTheCallThroughKamailio" || test == "extensionSwitchReRegisters";
    }

    void signIn()
    {
        f.signIn(makeJwt(3600));
        f.settleRefreshReads();
    }
    int directoryStates() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(h.window->findChildren<DirectoryViewState*>().size());
    }
    QQuickItem* key(const QString& digit) const { return h.item(QStringLiteral("key_") + digit); }
    QQuickItem* field() const { return h.item(QStringLiteral("dialerInput")); }
    void typeInField(const QString& text)
    {
        QQuickItem* input = field();
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(h.window, c.toLatin1());
    }

private Q_SLOTS:
    void init()
    {
        if (throughKamailio(QTest::currentTestFunction()))
            QUORVEX_START_SIP_SERVER(pbx.startFor(f));
        f.setUp(this);
        useSipServerTimings();
        f.service->on("GET", QStringLiteral("/api/mobile/crm/lookup"),
                      Reply::json(Json{{"number", ""}, {"matched", false}, {"notes", Json::array()}}));
    }
    void cleanup()
    {
        h.close();
        f.tearDown();
        pbx.reset();
        f.realSipMedia.reset();
    }

    // Keys, typing and pasting: only the number's characters stay, 24 at most.
    void keysTypingAndPasting()
    {
        signIn();
        QVERIFY(h.show(f.controller));
        for (const QString& d : {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2")})
            QVERIFY(h.click(key(d)));
        QCOMPARE(h.dialed(), QStringLiteral("1002"));
        QCOMPARE(field()->property("text").toString(), QStringLiteral("1002"));
        QCOMPARE(*f.keyClicks, 4); // one click per key press
        // Holding 0 appends "+" at the end, wherever the cursor is.
        field()->setProperty("cursorPosition", 1);
        QVERIFY(QMetaObject::invokeMethod(key(QStringLiteral("0")), "held"));
        QCOMPARE(h.dialed(), QStringLiteral("1002+"));
        QCOMPARE(*f.keyClicks, 5);
        QVERIFY(h.shown(QStringLiteral("backspaceButton")));
        QVERIFY(h.click(QStringLiteral("backspaceButton")));
        QCOMPARE(h.dialed(), QStringLiteral("1002"));

        // Typed letters and colons are dropped; blanks, "+", dashes and parentheses stay.
        field()->setProperty("text", QString());
        typeInField(QStringLiteral("ab+1 (555):x010-0"));
        QCOMPARE(field()->property("text").toString(), QStringLiteral("+1 (555)010-0"));
        QCOMPARE(h.dialed(), QStringLiteral("+1 (555)010-0"));

        // A pasted tel: link keeps the number's characters; a long paste is cut at 24.
        QGuiApplication::clipboard()->setText(QStringLiteral("tel:+44 20 7946 0000"));
        QTest::keyClick(h.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(h.window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.dialed(), QStringLiteral("+44 20 7946 0000"));
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567890123456789012345678"));
        QTest::keyClick(h.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(h.window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.dialed(), QStringLiteral("123456789012345678901234"));
        // A long sentence around a number is filtered first, then cut: the number survives.
        QGuiApplication::clipboard()->setText(QStringLiteral("Call me at tel:+1 (555) 123-4567 please"));
        QTest::keyClick(h.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(h.window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(h.dialed(), QStringLiteral("   +1 (555) 123-4567 "));
        QCOMPARE(field()->property("text").toString(), h.dialed());
        // Typing at 24 keeps the 24.
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567890123456789012345678"));
        QTest::keyClick(h.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(h.window, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(h.window, '9');
        QCOMPARE(h.dialed(), QStringLiteral("123456789012345678901234"));
        QCOMPARE(field()->property("text").toString(), h.dialed());
        // Typing into the field is not a key press of the pad: no clicks.
        QCOMPARE(*f.keyClicks, 5);
        // At 24, keys and the held 0 change nothing, but still click.
        QVERIFY(h.click(key(QStringLiteral("5"))));
        QVERIFY(QMetaObject::invokeMethod(key(QStringLiteral("0")), "held"));
        QCOMPARE(h.dialed(), QStringLiteral("123456789012345678901234"));
        QCOMPARE(*f.keyClicks, 7);
    }

    // Without the field's focus the page takes digits, Backspace and "+" as a desk phone does.
    void physicalKeysOnThePage()
    {
        signIn();
        QVERIFY(h.show(f.controller));
        h.tab->forceActiveFocus();
        QTest::keyClick(h.window, Qt::Key_Plus);
        for (const char c : {'4', '4', '7', '#'})
            QTest::keyClick(h.window, c);
        QCOMPARE(h.dialed(), QStringLiteral("+447#"));
        QCOMPARE(*f.keyClicks, 5); // a desk phone's keys click as the pad's do
        QTest::keyClick(h.window, Qt::Key_Backspace);
        QCOMPARE(h.dialed(), QStringLiteral("+447"));
        QCOMPARE(field()->property("text").toString(), QStringLiteral("+447"));
    }

    // On a narrow window the empty field's hint shows whole; it goes with the first digit.
    void theHintFitsANarrowWindow()
    {
        signIn();
        QVERIFY(h.show(f.controller, 420, 860));
        QQuickItem* hint = h.item(QStringLiteral("dialerPlaceholder"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Enter a number"));
        QVERIFY(!hint->property("truncated").toBool());
        QVERIFY(hint->property("implicitWidth").toReal() <= hint->width());
        QVERIFY(h.click(key(QStringLiteral("5"))));
        QVERIFY(!hint->isVisible());
    }

    void emptyNumberPlacesNothing()
    {
        signIn();
        QVERIFY(h.show(f.controller));
        QVERIFY(h.click(QStringLiteral("callButton")));
        QVERIFY(!f.controller->call()->activeCall());
        QTRY_VERIFY(field()->hasActiveFocus());
        QTRY_COMPARE(h.textOf(QStringLiteral("floatingNoticeText")), QStringLiteral("Type or tap an extension or phone number to call."));
    }

    // A dial link while Recent is shown switches to the keypad with the number.
    void dialLinkFillsTheNumber()
    {
        signIn();
        QVERIFY(h.show(f.controller));
        QVERIFY(h.click(QStringLiteral("segmentRecent")));
        QCOMPARE(h.state()->property("segment").toInt(), 1);
        QSignalSpy placed(f.controller->call(), &CallState::activeCallChanged);
        f.controller->handleDeepLink(QStringLiteral("tel:+1-555-0100"));
        QTRY_COMPARE(h.dialed(), QStringLiteral("+15550100"));
        QCOMPARE(h.state()->property("segment").toInt(), 0);
        QCOMPARE(field()->property("text").toString(), QStringLiteral("+15550100"));
        // Only filled: the user goes on typing, and no call started before (none is shown,
        // none was ever placed, no caller was looked up).
        QVERIFY(h.click(key(QStringLiteral("7"))));
        QCOMPARE(h.dialed(), QStringLiteral("+155501007"));
        QVERIFY(f.roundTrip());
        QCOMPARE(placed.count(), 0);
        QVERIFY(!f.controller->call()->activeCall());
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/mobile/crm/lookup")), 0);
    }

    // A rate chosen in the sheet presets the number with the country as hint; typing
    // clears the label and shows the rate match instead. The sheet shows rates and a
    // balance that arrive after it opened.
    void ratesSheetFollowsTheControllerAndPresetsTheNumber()
    {
        signIn();
        QVERIFY(h.show(f.controller));
        const Json answer{{"rates", Json::array({rateRow("United Kingdom", "+44", 0.025), rateRow("Pakistan", "+92", 0.05)})},
                          {"balance", Json{{"wallet_balance", 10.0}, {"billing_type", "prepaid"}}}};
        f.service->on("GET", kRates, Reply::held(Reply::json(answer)));
        const int ratesReads = f.service->countOf("GET", kRates);
        QVERIFY(h.click(QStringLiteral("callRatesButton")));
        QTRY_VERIFY(h.popupOpened(QStringLiteral("callRatesSheet")));
        QTRY_COMPARE(f.service->countOf("GET", kRates), ratesReads + 1);
        QVERIFY(h.all(QStringLiteral("rateRow")).isEmpty());
        f.service->releaseHeld();
        QTRY_COMPARE(h.all(QStringLiteral("rateRow")).size(), 2);
        QTRY_COMPARE(h.item(QStringLiteral("ratesBalance"))->property("label").toString(), QStringLiteral("Balance $10.00"));
        QCOMPARE(h.all(QStringLiteral("rateSubtitle")).first()->property("text").toString(),
                 QStringLiteral("Prefix +44 • ~400 mins on current credit"));

        QVERIFY(h.click(h.all(QStringLiteral("rateButton")).first()));
        QTRY_COMPARE(h.dialed(), QStringLiteral("+44"));
        QTRY_VERIFY(!h.popup(QStringLiteral("callRatesSheet")));
        QCOMPARE(h.textOf(QStringLiteral("numberHint")), QStringLiteral("United Kingdom"));
        QVERIFY(h.click(key(QStringLiteral("2"))));
        QCOMPARE(h.textOf(QStringLiteral("numberHint")), QStringLiteral("United Kingdom · $0.025/min · about 400 min left"));
    }

    void recentFilterAndMissedBadge()
    {
        Json calls = Json::array();
        for (int i = 0; i < 40; ++i)
            calls.push_back(dialerCallRecord(i, i % 2 == 0));
        f.service->on("GET", kCallsSync, Reply::json(Json{{"calls", calls}}));
        signIn();
        f.controller->call()->setMissedCallBadge(3);
        QVERIFY(h.show(f.controller));
        QVERIFY(h.shown(QStringLiteral("recentBadge")));
        QVERIFY(h.click(QStringLiteral("segmentRecent")));
        QCOMPARE(f.controller->call()->missedCallBadge(), 0);
        QTRY_VERIFY(!h.shown(QStringLiteral("recentBadge")));
        QTRY_COMPARE(h.all(QStringLiteral("recentRow")).size(), 25);
        QVERIFY(h.click(QStringLiteral("recentMissed")));
        QTRY_COMPARE(h.all(QStringLiteral("recentRow")).size(), 20);
        // Touching the chosen chip keeps it chosen.
        QVERIFY(h.click(QStringLiteral("recentMissed")));
        QVERIFY(h.item(QStringLiteral("recentMissed"))->property("checked").toBool());
        QVERIFY(h.state()->property("missedOnly").toBool());
        QVERIFY(h.click(QStringLiteral("recentAll")));
        QTRY_COMPARE(h.all(QStringLiteral("recentRow")).size(), 25);
    }

    // The recent calls are made when Recent is first chosen, not on the keypad the tab
    // opens on; a row's call-back button makes its tooltip at the first hover.
    void recentRowsAndTheirTipsAreMadeWhenWanted()
    {
        // The offscreen platform turns hover off; a desktop's has it on. Controls read it
        // when made.
        QStyleHints* hints = QGuiApplication::styleHints();
        const bool hover = hints->useHoverEffects();
        hints->setUseHoverEffects(true);
        const auto restore = qScopeGuard([&] { hints->setUseHoverEffects(hover); });
        Json calls = Json::array();
        for (int i = 0; i < 3; ++i)
            calls.push_back(dialerCallRecord(i, false));
        f.service->on("GET", kCallsSync, Reply::json(Json{{"calls", calls}}));
        signIn();
        QVERIFY(h.show(f.controller));
        QVERIFY(h.shown(QStringLiteral("segmentRecent")));
        QVERIFY(!h.window->findChild<QObject*>(QStringLiteral("recentView")));
        QVERIFY(h.click(QStringLiteral("segmentRecent")));
        QTRY_COMPARE(h.all(QStringLiteral("recentRow")).size(), 3);
        QVERIFY(h.click(QStringLiteral("segmentKeypad")));
        QVERIFY(h.click(QStringLiteral("segmentRecent")));
        QTRY_COMPARE(h.all(QStringLiteral("recentRow")).size(), 3);
        QCOMPARE(h.window->findChildren<QObject*>(QStringLiteral("recentView")).size(), 1);
        // The page below it and the scroll around it follow its height.
        QTRY_VERIFY(h.item(QStringLiteral("recentLoader"))->height() >= 3 * 64);

        const auto tips = [this] {
            int n = 0;
            for (QQuickItem* button : h.all(QStringLiteral("callRowCall")))
                n += int(button->findChildren<QObject*>(QStringLiteral("callRowCallTip")).size());
            return n;
        };
        QCOMPARE(tips(), 0);
        QQuickItem* callBack = h.all(QStringLiteral("callRowCall")).value(1);
        QVERIFY(callBack);
        QTest::mouseMove(h.window, callBack->mapToScene(QPointF(callBack->width() / 2, callBack->height() / 2)).toPoint());
        QObject* tip = nullptr;
        QTRY_VERIFY((tip = callBack->findChild<QObject*>(QStringLiteral("callRowCallTip"))));
        QTRY_VERIFY(tip->property("opened").toBool());
        QVERIFY(tip->property("text").toString().startsWith(QStringLiteral("Call ")));
        QCOMPARE(tips(), 1);
    }

    // Contacts: the search lists by name, number and keypad letters; the power dialer
    // takes the listed ones in order, under their number when nameless, and dials nothing
    // until "Dial".
    void contactsSearchAndPowerDialer()
    {
        const Json contacts = Json::array({Json{{"display_name", "Jane Lee"}, {"phone", "+12120000"}},
                                           Json{{"display_name", "Bob Stone"}, {"phone", "+13030000"}},
                                           Json{{"display_name", ""}, {"phone", "+442079465000"}},
                                           Json{{"display_name", "Blank Phone 5"}, {"phone", ""}}});
        f.service->on("GET", kDialerContacts, Reply::json(Json{{"contacts", contacts}}));
        signIn();
        QVERIFY(h.show(f.controller));
        QVERIFY(h.click(QStringLiteral("segmentContacts")));
        QTRY_COMPARE(h.textOf(QStringLiteral("contactsTitle")), QStringLiteral("Contacts (4)"));
        QQuickItem* search = h.item(QStringLiteral("contactSearchInput"));
        search->forceActiveFocus();
        QTest::keyClick(h.window, '5');
        QTRY_COMPARE(h.textOf(QStringLiteral("contactsTitle")), QStringLiteral("Contacts (3)"));
        const int before = f.service->countOf("GET", QStringLiteral("/api/mobile/crm/lookup"));
        QVERIFY(h.click(QStringLiteral("powerDialButton")));
        QTRY_VERIFY(h.shown(QStringLiteral("powerDialStrip")));
        QCOMPARE(h.textOf(QStringLiteral("powerDialTitle")), QStringLiteral("Power Dialer 1/2"));
        QCOMPARE(h.textOf(QStringLiteral("powerDialLead")), QStringLiteral("Jane Lee (+12120000)"));
        QVERIFY(!f.controller->call()->activeCall());
        QVERIFY(h.click(QStringLiteral("powerDialSkip")));
        QCOMPARE(h.textOf(QStringLiteral("powerDialLead")), QStringLiteral("+442079465000 (+442079465000)"));
        QVERIFY(h.click(QStringLiteral("powerDialSkip")));
        QTRY_VERIFY(!h.shown(QStringLiteral("powerDialStrip")));
        QCOMPARE(f.service->countOf("GET", QStringLiteral("/api/mobile/crm/lookup")), before);

        // A blank search lists everything again; one matching nothing shows the note.
        QVERIFY(h.click(QStringLiteral("contactSearchClear")));
        QTRY_COMPARE(h.textOf(QStringLiteral("contactsTitle")), QStringLiteral("Contacts (4)"));
        search->forceActiveFocus();
        for (const char c : {'z', 'z', 'z'})
            QTest::keyClick(h.window, c);
        QTRY_VERIFY(h.shown(QStringLiteral("contactsEmpty")));
        QVERIFY(!h.shown(QStringLiteral("powerDialButton")));
    }

    // Hundreds of colleagues and a thousand contacts in the one scrolling page: rows are
    // made only for what the page shows, and scrolling to the end shows the last contact.
    void longListsMakeOnlyTheRowsShown()
    {
        Json extensions = Json::array();
        for (int i = 0; i < 500; ++i)
            extensions.push_back(Json{{"extension_number", std::to_string(3000 + i)}, {"caller_id_name", "Colleague " + std::to_string(i)}});
        Json contacts = Json::array();
        for (int i = 0; i < 1000; ++i)
            contacts.push_back(Json{{"display_name", "Contact " + std::to_string(i)}, {"phone", "+1555" + std::to_string(1000000 + i)}});
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(extensions));
        f.service->on("GET", kDialerContacts, Reply::json(Json{{"contacts", contacts}}));
        signIn();
        QVERIFY(h.show(f.controller));
        QVERIFY(h.click(QStringLiteral("segmentContacts")));
        QTRY_COMPARE(h.textOf(QStringLiteral("colleaguesHeading")), QStringLiteral("Colleagues (500)"));
        QTRY_COMPARE(h.textOf(QStringLiteral("contactsTitle")), QStringLiteral("Contacts (1000)"));
        const auto made = [this](const char* name) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return int(findItems(h.window, QString::fromLatin1(name)).size());
        };
        QTRY_VERIFY(made("colleagueRow") > 0);
        QVERIFY2(made("colleagueRow") < 40, qPrintable(QString::number(made("colleagueRow"))));
        // A list out of view keeps at most the one row a ListView measures by.
        QVERIFY(made("contactRow") <= 1);

        QQuickItem* scroll = h.item(QStringLiteral("dialerScroll"));
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
        QTRY_VERIFY(made("contactRow") > 0);
        QVERIFY2(made("contactRow") < 40, qPrintable(QString::number(made("contactRow"))));
        // The colleague rows scrolled away are kept for reuse at most.
        QVERIFY2(made("colleagueRow") < 40, qPrintable(QString::number(made("colleagueRow"))));
        // The last contact's row stands inside the window.
        const QString last = f.controller->billing()->crmContacts().last().displayName;
        QQuickItem* lastRow = nullptr;
        for (QQuickItem* title : h.all(QStringLiteral("contactRowTitle")))
            if (title->property("text").toString() == last)
                lastRow = title;
        QVERIFY2(lastRow, qPrintable(last));
        const QPointF at = lastRow->mapToScene(QPointF(0, lastRow->height()));
        QVERIFY2(at.y() <= h.window->height() && at.y() > 0, qPrintable(QString::number(at.y())));
    }

    // A keyboard-only user: Tab reaches the line's pill (with its focus ring), picks another
    // extension in the switcher, then every colleague and every contact row in their order,
    // also past the rows the page first made, and Enter on a contact opens its CRM sheet.
    void keyboardReachesEveryRow()
    {
        // The agent may also sign in as the first colleague's extension (its password came).
        Json extensions = Json::array({Json{{"extension_number", "1002"}, {"caller_id_name", "Sam Agent"}}});
        for (int i = 0; i < 30; ++i)
            extensions.push_back(Json{{"extension_number", std::to_string(3000 + i)}, {"caller_id_name", "Colleague " + std::to_string(i)}});
        extensions[1]["sip_password"] = "desk-3000-secret";
        Json contacts = Json::array();
        for (int i = 0; i < 30; ++i)
            contacts.push_back(Json{{"display_name", "Contact " + std::to_string(i)}, {"phone", "+1555" + std::to_string(1000000 + i)}});
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(extensions));
        f.service->on("GET", kDialerContacts, Reply::json(Json{{"contacts", contacts}}));
        signIn();
        QTRY_COMPARE(f.controller->admin()->extensions().size(), 31);
        QVERIFY(h.showInPage(f.controller, 900, 700));
        QVERIFY(QTest::qWaitForWindowActive(h.window));

        QQuickItem* pill = tabTo(h.window, QStringLiteral("sipPill"), 10);
        QVERIFY(pill);
        QVERIFY(focusRingShown(pill));
        pressKey(h.window, Qt::Key_Return);
        QTRY_VERIFY(h.popupOpened(QStringLiteral("extensionSwitcher")));
        QQuickItem* first = tabTo(h.window, QStringLiteral("switcherRowTap"), 4);
        QVERIFY(first);
        pressKey(h.window, Qt::Key_Tab);
        QQuickItem* second = h.window->activeFocusItem();
        QVERIFY(second && second != first && second->objectName() == QLatin1String("switcherRowTap"));
        QVERIFY(focusRingShown(second));
        const QString chosen = second->parentItem()->property("extensionNumber").toString();
        pressKey(h.window, Qt::Key_Space);
        QTRY_COMPARE(f.controller->registeredExtension(), chosen);
        QTRY_VERIFY(!h.popup(QStringLiteral("extensionSwitcher")));

        QVERIFY(tabTo(h.window, QStringLiteral("segmentContacts"), 12, true));
        pressKey(h.window, Qt::Key_Return);
        QTRY_COMPARE(h.textOf(QStringLiteral("contactsTitle")), QStringLiteral("Contacts (30)"));
        // Each row once, in the list's order: Tab passes each row's own buttons between.
        const auto walk = [this](const char* row, const char* role, int count) {
            QStringList reached;
            for (int i = 0; i < count; ++i) {
                // Off the row reached last: the rows share their name.
                if (h.window->activeFocusItem() && h.window->activeFocusItem()->objectName() == QLatin1String(row))
                    pressKey(h.window, Qt::Key_Tab);
                QQuickItem* focused = tabTo(h.window, QString::fromLatin1(row), 6);
                if (!focused || !focusRingShown(focused))
                    return reached;
                reached << focused->parentItem()->property(role).toString();
            }
            return reached;
        };
        auto* directory = qvariant_cast<QObject*>(h.item(QStringLiteral("directoryView"))->property("directory"));
        auto* colleagues = qvariant_cast<QAbstractItemModel*>(directory->property("colleagues"));
        QVERIFY(colleagues);
        QTRY_VERIFY(colleagues->rowCount() >= 29);
        QStringList listed;
        const int nameRole = colleagues->roleNames().key("name");
        for (int i = 0; i < colleagues->rowCount(); ++i)
            listed << colleagues->index(i, 0).data(nameRole).toString();
        const QStringList walked = walk("colleagueRowTap", "name", int(listed.size()));
        QVERIFY2(walked == listed, qPrintable(walked.join(QLatin1Char(',')) + QStringLiteral(" / ") + listed.join(QLatin1Char(','))));
        QStringList phones;
        for (int i = 0; i < 30; ++i)
            phones << QStringLiteral("+1555") + QString::number(1000000 + i);
        QCOMPARE(walk("contactRowTap", "phone", 30), phones);
        // The last row's CRM sheet, by Enter.
        pressKey(h.window, Qt::Key_Enter);
        CrmCallerSheetState* crm = nullptr;
        QTRY_VERIFY((crm = h.window->findChild<CrmCallerSheetState*>()));
        QCOMPARE(crm->number(), phones.last());
    }

    // The directory: search and favourites; its 10-second refresh runs only while shown.
    void directorySearchFavouritesAndRefresh()
    {
        const Json extensions = Json::array({Json{{"extension_number", "1002"}, {"caller_id_name", "Sam Agent"}},
                                             Json{{"extension_number", "1004"}, {"caller_id_name", "Alice Smith"}},
                                             Json{{"extension_number", "1005"}, {"caller_id_name", "Zed Young"}}});
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(extensions));
        Timing::set(Delay::DirectoryRefresh, 40ms);
        signIn();
        QVERIFY(h.show(f.controller));
        const int atStart = f.service->countOf("GET", kDialerLive);
        QVERIFY(h.click(QStringLiteral("segmentContacts")));
        // One read at once, then on each tick.
        QTRY_VERIFY(f.service->countOf("GET", kDialerLive) >= atStart + 3);
        // The own extension is never listed.
        QTRY_COMPARE(h.textOf(QStringLiteral("colleaguesHeading")), QStringLiteral("Colleagues (2)"));

        QQuickItem* search = h.item(QStringLiteral("contactSearchInput"));
        search->forceActiveFocus();
        QTest::keyClick(h.window, '2'); // T9 of Alice
        QTRY_COMPARE(h.textOf(QStringLiteral("colleaguesHeading")), QStringLiteral("Colleagues (1)"));
        QCOMPARE(h.all(QStringLiteral("colleagueName")).first()->property("text").toString(), QStringLiteral("Alice Smith"));
        QVERIFY(h.click(h.all(QStringLiteral("favouriteToggle")).first()));
        QTRY_VERIFY(h.shown(QStringLiteral("favouritesStrip")));
        QCOMPARE(f.controller->favourites().size(), 1);
        QCOMPARE(h.all(QStringLiteral("favouriteToggle")).first()->property("tip").toString(), QStringLiteral("Remove from favourites"));
        // A query matching nothing hides the whole view.
        search->forceActiveFocus();
        for (const char c : {'9', '9'})
            QTest::keyClick(h.window, c);
        QTRY_COMPARE(h.state()->property("contactQuery").toString(), QStringLiteral("299"));
        QTRY_VERIFY(!h.shown(QStringLiteral("directoryView")));

        // Leaving Contacts ends the polling: the view's state, which owns the timer, goes.
        QCOMPARE(directoryStates(), 1);
        QVERIFY(h.click(QStringLiteral("segmentKeypad")));
        QTRY_COMPARE(directoryStates(), 0);
        // Coming back starts it again with a read at once.
        const int atReturn = f.service->countOf("GET", kDialerLive);
        QVERIFY(h.click(QStringLiteral("segmentContacts")));
        QCOMPARE(directoryStates(), 1);
        QTRY_VERIFY(f.service->countOf("GET", kDialerLive) > atReturn);
    }

    void enterPlacesTheCallThroughKamailio()
    {
        QVERIFY(pbx.signInRegistered(f));
        TestPhone* far = pbx.phone(QStringLiteral("1001"));
        QVERIFY(h.show(f.controller));
        typeInField(QStringLiteral("1001"));
        QTest::keyClick(h.window, Qt::Key_Return);
        QVERIFY(f.controller->call()->activeCall());
        QCOMPARE(f.controller->call()->activeCall()->number, QStringLiteral("1001"));
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("incoming:")), 5000);
        f.controller->hangupCall();
        QTRY_VERIFY_WITH_TIMEOUT(far->sawPrefix(QStringLiteral("ended:")), 5000);
    }

    // The switcher lists the extensions the user may register as (the own one, and those
    // whose credentials the service gave: not a colleague's, which it keeps), with the
    // registered one marked; choosing one re-registers as it: away to another extension and
    // back, with a REGISTER of the chosen extension at Kamailio.
    void extensionSwitchReRegisters()
    {
        const Json extensions = Json::array({Json{{"extension_number", "1002"}, {"caller_id_name", "Sam Agent"}, {"domain", "quorvex.test"}},
                                             Json{{"extension_number", "1003"}, {"caller_id_name", "Ola Desk"}, {"domain", "quorvex.test"},
                                                  {"sip_password", "secret-1003"}},
                                             Json{{"extension_number", "1001"}, {"caller_id_name", "Avery Admin"}, {"domain", "quorvex.test"}}});
        f.service->on("GET", QStringLiteral("/api/extensions"), Reply::json(extensions));
        QVERIFY(pbx.signInRegistered(f));
        QTRY_COMPARE(f.controller->admin()->extensions().size(), 3);
        QVERIFY(h.show(f.controller));
        QCOMPARE(h.textOf(QStringLiteral("sipPillText")), QStringLiteral("Calling from 1002"));

        QVERIFY(h.click(QStringLiteral("sipPill")));
        QTRY_VERIFY(h.popupOpened(QStringLiteral("extensionSwitcher")));
        QCOMPARE(h.all(QStringLiteral("switcherRow")).size(), 2);
        QCOMPARE(h.all(QStringLiteral("switcherRegistered")).size(), 1);
        QCOMPARE(h.all(QStringLiteral("switcherTitle")).at(1)->property("text").toString(), QStringLiteral("Ext 1003 • Ola Desk"));
        QVERIFY(h.click(h.all(QStringLiteral("switcherRow")).at(1)));
        QTRY_VERIFY(!h.popup(QStringLiteral("extensionSwitcher")));
        QCOMPARE(f.controller->registeredExtension(), QStringLiteral("1003"));
        // The pill names the extension once the server has taken its REGISTER.
        QTRY_VERIFY(h.textOf(QStringLiteral("sipPillText")).startsWith(QStringLiteral("Ext 1003 • ")));

        const int registers = pbx.server->log().count(QStringLiteral("REGISTER 1002 accepted"));
        QVERIFY(h.click(QStringLiteral("sipPill")));
        QTRY_VERIFY(h.popupOpened(QStringLiteral("extensionSwitcher")));
        QCOMPARE(h.all(QStringLiteral("switcherTitle")).first()->property("text").toString(), QStringLiteral("Ext 1002 • Sam Agent"));
        QVERIFY(h.click(h.all(QStringLiteral("switcherRow")).first()));
        QTRY_VERIFY_WITH_TIMEOUT(pbx.server->log().count(QStringLiteral("REGISTER 1002 accepted")) > registers, 8000);
        QTRY_COMPARE(f.controller->sipStatus(), SipRegStatus::registered);
        QTRY_COMPARE(h.textOf(QStringLiteral("sipPillText")), QStringLiteral("Calling from 1002"));
    }
};

QUORVEX_TEST_MAIN(TestDialerTab)
#include "tst_dialer_tab.moc"
