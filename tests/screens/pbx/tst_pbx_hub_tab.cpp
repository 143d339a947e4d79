// The PBX hub in the real workspace shell over the real controller and the fake service:
// the sections of each of its four tabs per role, the search and the empty card, "Add" and
// a row opening their sheets, removal behind the confirmation (accepted, refused,
// cancelled), the holiday switch with its tooltip that moves only with the service's
// answer, the call button, and the keyboard.

#include "controller/admin_area.h"
#include "controller/controller_fixture.h"
#include "screens/pbx/hub_phone_system.h"
#include "screens/pbx/pbx_hub_tab_state.h"
#include "screens/shell/shell_harness.h"
#include "support/test_main.h"
#include "widgets/sheet_catalog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace quorvex;
using namespace quorvex::testing;

class TestPbxHubTab : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<ShellHarness> h;
    std::unique_ptr<HubPhoneSystem> pbx;

    QQuickItem* page() const { return h->item(QStringLiteral("pbxHubTab")); }
    PbxHubTabState* hub() const
    {
        QQuickItem* p = page();
        return p ? qvariant_cast<PbxHubTabState*>(p->property("hub")) : nullptr;
    }
    // Signed in with `role`, the phone system loaded, the tab shown.
    bool show(const QString& role, int tab)
    {
        pbx->serve(*f.service);
        if (!h->signInAndShow(role))
            return false;
        f.controller->setSelectedTab(tab);
        return QTest::qWaitFor([this] { return hub() && !hub()->loading() && h->shown(QStringLiteral("pbxHubSearch")); }, 10000)
            && waitForLayout(h->window.get());
    }
    QList<QQuickItem*> shownNamed(const QString& prefix) const
    {
        QList<QQuickItem*> out;
        // Through the item tree: a view's delegates are not its children in the object tree.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(prefix) && !item->objectName().endsWith(QLatin1String("Tap"))
                && item->isVisible())
                out << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(h->window->contentItem());
        std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) {
            const QPointF pa = a->mapToScene({0, 0});
            const QPointF pb = b->mapToScene({0, 0});
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return out;
    }
    QStringList chipTexts() const
    {
        QStringList out;
        if (!h->shown(QStringLiteral("pbxHubChips")))
            return out;
        for (QQuickItem* chip : shownNamed(QStringLiteral("pbxHubChip_")))
            out << chip->property("text").toString();
        return out;
    }
    QStringList rowTitles() const
    {
        QStringList out;
        if (!h->shown(QStringLiteral("pbxHubCard")))
            return out;
        for (QQuickItem* row : shownNamed(QStringLiteral("pbxHubRow_")))
            out << row->property("title").toString();
        return out;
    }
    bool click(const QString& name) { return clickShown(*h, name); }
    QObject* popup(const QString& name) const { return popupNamed(*h, name); }
    QStringList notices() const
    {
        QStringList out;
        for (QQuickItem* i : h->items(QStringLiteral("floatingNoticeText")))
            out << i->property("text").toString();
        return out;
    }
    void closePopup(const QString& name) { QVERIFY(closePopupNamed(*h, name)); }

private Q_SLOTS:
    void init()
    {
        f.setUp(this);
        pbx = std::make_unique<HubPhoneSystem>();
        h = std::make_unique<ShellHarness>(f);
    }
    void cleanup()
    {
        // The hub loads a page started have landed before the controller goes.
        QTRY_VERIFY_WITH_TIMEOUT(!f.controller->admin()->pbxHubLoading(), 10000);
        h.reset();
        f.tearDown();
        pbx.reset();
    }

    // Each tab shows its sections in the fixed order; the trunks only to the super
    // administrator, last; one section shows no chips. The first section's rows show.
    void sectionsPerTabAndRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("extensions") << "tenant_admin" << 5 << "Extensions" << QStringList{}
                                    << QStringList{"Avery Admin", "Sam Agent", "Front Desk"};
        QTest::newRow("numbers") << "tenant_admin" << 9 << "Phone numbers" << QStringList{} << QStringList{"+13125550100"};
        QTest::newRow("routing, company admin")
            << "tenant_admin" << 10 << "Call routing"
            << QStringList{"Phone menus (1)", "Audio (2)", "Opening hours (1)", "Outgoing (1)", "Blocked (1)"}
            << QStringList{"Main Menu"};
        QTest::newRow("routing, super admin")
            << "super_admin" << 10 << "Call routing"
            << QStringList{"Phone menus (1)", "Audio (2)", "Opening hours (1)", "Outgoing (1)", "Blocked (1)", "SIP Trunks (1)"}
            << QStringList{"Main Menu"};
        QTest::newRow("queues and groups") << "tenant_admin" << 11 << "Queues & groups"
                                           << QStringList{"Queues (2)", "Ring Groups (1)", "Conferences (1)"}
                                           << QStringList{"Sales", "Support"};
    }
    void sectionsPerTabAndRole()
    {
        QFETCH(QString, role);
        QFETCH(int, tab);
        QFETCH(QString, title);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, rows);
        QVERIFY(show(role, tab));
        QCOMPARE(h->pageTitle(), title);
        QCOMPARE(chipTexts(), chips);
        QCOMPARE(rowTitles(), rows);
        // The load after the first frame read the lists once more.
        QVERIFY(f.service->countOf("GET", QStringLiteral("/api/extensions")) >= 2);
    }

    // A chip selects its section; the selection and the query stay across notifications.
    void chipsSelectAndStay()
    {
        QVERIFY(show(QStringLiteral("super_admin"), 10));
        QVERIFY(click(QStringLiteral("pbxHubChip_tr")));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Telnyx")});
        QCOMPARE(hub()->selectedId(), QStringLiteral("tr"));
        QVERIFY(click(QStringLiteral("pbxHubChip_bl")));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("+1900")});
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QCOMPARE(hub()->selectedId(), QStringLiteral("bl"));
        QCOMPARE(rowTitles(), QStringList{QStringLiteral("+1900")});
    }

    // The search matches its section's fields whatever the case; blanks match everything;
    // nothing matched shows the section's empty card with its add button.
    void searchFiltersAndEmptiesTheCard()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 11));
        QVERIFY(h->shown(QStringLiteral("pbxHubSearch")));
        QVERIFY(typeInto(h->window.get(), h->item(QStringLiteral("pbxHubSearchInput")), QStringLiteral("SALES")));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Sales")});
        // The chips still count the whole section.
        QCOMPARE(chipTexts().first(), QStringLiteral("Queues (2)"));
        hub()->setQuery(QStringLiteral("   "));
        QTRY_COMPARE(rowTitles(), (QStringList{QStringLiteral("Sales"), QStringLiteral("Support")}));
        hub()->setQuery(QStringLiteral("round"));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Support")});
        hub()->setQuery(QStringLiteral("nobody"));
        QTRY_VERIFY(h->shown(QStringLiteral("pbxHubEmpty")));
        QVERIFY(!h->shown(QStringLiteral("pbxHubCard")));
        QCOMPARE(h->textOf(QStringLiteral("pbxHubEmptyTitle")), QStringLiteral("No queues yet"));
        QVERIFY(h->shown(QStringLiteral("pbxHubEmptyAdd")));
        // The query stays when another section is chosen.
        QVERIFY(click(QStringLiteral("pbxHubChip_conf")));
        QTRY_COMPARE(h->textOf(QStringLiteral("pbxHubEmptyTitle")), QStringLiteral("No conference rooms yet"));
        // The clear button empties the field and the query.
        QVERIFY(click(QStringLiteral("pbxHubSearchTrailing")));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Board Room")});
        QCOMPARE(h->item(QStringLiteral("pbxHubSearchInput"))->property("text").toString(), QString());
    }

    // Mend: a section's answer over the largest size read was dropped and nobody was told.
    // The section keeps its rows and says so above them; the next answer read takes it away.
    void aListTooLargeToLoadSaysSo()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 11));
        QVERIFY(!h->shown(QStringLiteral("listTooLargeNotice")));
        f.service->on("GET", QStringLiteral("/api/queues"), Reply::text(200, QByteArray(kMaxAnswerBytes + 1, ' '), "application/json"));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QTRY_VERIFY(h->shown(QStringLiteral("listTooLargeNotice")));
        QCOMPARE(h->textOf(QStringLiteral("listTooLargeText")), QStringLiteral("The list is too large to load"));
        QCOMPARE(rowTitles(), (QStringList{QStringLiteral("Sales"), QStringLiteral("Support")}));
        // Another section read whole says nothing.
        QVERIFY(click(QStringLiteral("pbxHubChip_conf")));
        QTRY_VERIFY(!h->shown(QStringLiteral("listTooLargeNotice")));
        QVERIFY(click(QStringLiteral("pbxHubChip_q")));
        QTRY_VERIFY(h->shown(QStringLiteral("listTooLargeNotice")));
        pbx->serve(*f.service);
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QTRY_VERIFY(!h->shown(QStringLiteral("listTooLargeNotice")));
    }

    // A search keeps the rows that still match as they are: the row the keyboard is on
    // keeps its delegate and its focus while the others go and come back.
    void searchKeepsTheFocusedRow()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 11));
        QVERIFY(QTest::qWaitForWindowActive(h->window.get()));
        const QPointer<QQuickItem> row = tabTo(h->window.get(), QStringLiteral("pbxHubRow_q_supportTap"));
        QVERIFY(row);
        hub()->setQuery(QStringLiteral("round"));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Support")});
        QVERIFY(row);
        QVERIFY(row->hasActiveFocus());
        hub()->setQuery(QString());
        QTRY_COMPARE(rowTitles(), (QStringList{QStringLiteral("Sales"), QStringLiteral("Support")}));
        QVERIFY(row);
        QVERIFY(row->hasActiveFocus());
        QVERIFY(focusRingShown(row));
        // Back to the section after another: its rows are the controller's as they are now.
        QVERIFY(click(QStringLiteral("pbxHubChip_conf")));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Board Room")});
        f.service->on("GET", QStringLiteral("/api/queues"),
                      Reply::json(Json::array({Json{{"id", "q_sales"}, {"name", "Sales desk"}, {"queue_extension", "500"}}})));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QVERIFY(click(QStringLiteral("pbxHubChip_q")));
        QTRY_COMPARE(rowTitles(), QStringList{QStringLiteral("Sales desk")});
    }

    // The bar that runs while the hub loads takes no room: the rows stay where they are and
    // stay the same rows.
    void rowsStayStillWhileLoading()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 11));
        const QPointer<QQuickItem> row = h->item(QStringLiteral("pbxHubRow_q_sales"));
        QVERIFY(row);
        const QPointF at = row->mapToScene({0, 0});
        f.service->on("GET", QStringLiteral("/api/blacklist"), Reply::held(Reply::json(Json::array())));
        hub()->refresh();
        QTRY_VERIFY(h->shown(QStringLiteral("pbxHubProgress")));
        QVERIFY(waitForLayout(h->window.get()));
        QVERIFY(row);
        QCOMPARE(row->mapToScene({0, 0}), at);
        f.service->releaseHeld();
        QTRY_VERIFY(!h->shown(QStringLiteral("pbxHubProgress")));
        QVERIFY(row);
        QCOMPARE(row->mapToScene({0, 0}), at);
    }

    // "Add" opens the selected section's sheet; the empty card's button does the same.
    void addOpensTheSectionsSheet_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("role");
        const QString admin = QStringLiteral("tenant_admin");
        QTest::newRow("extension") << 5 << "" << int(SheetCatalog::ExtensionForm) << "extensionFormSheet" << admin;
        QTest::newRow("phone menu") << 10 << "ivr" << int(SheetCatalog::IvrForm) << "ivrFormSheet" << admin;
        QTest::newRow("audio") << 10 << "rec" << int(SheetCatalog::RecordingForm) << "recordingFormSheet" << admin;
        QTest::newRow("opening hours") << 10 << "tc" << int(SheetCatalog::TimeConditionForm) << "timeConditionFormSheet"
                                       << admin;
        QTest::newRow("outgoing route") << 10 << "out" << int(SheetCatalog::OutboundRouteForm)
                                        << "createOutboundRouteSheet" << admin;
        QTest::newRow("blocked number") << 10 << "bl" << int(SheetCatalog::BlacklistForm) << "blacklistFormSheet" << admin;
        QTest::newRow("trunk") << 10 << "tr" << int(SheetCatalog::CarrierTrunkForm) << "carrierTrunkFormSheet"
                               << QStringLiteral("super_admin");
        QTest::newRow("queue") << 11 << "q" << int(SheetCatalog::QueueForm) << "queueFormSheet" << admin;
        QTest::newRow("ring group") << 11 << "rg" << int(SheetCatalog::RingGroupForm) << "ringGroupFormSheet" << admin;
        QTest::newRow("conference") << 11 << "conf" << int(SheetCatalog::ConferenceForm) << "conferenceFormSheet" << admin;
        QTest::newRow("number") << 9 << "" << int(SheetCatalog::DidForm) << "didFormSheet" << admin;
    }
    void addOpensTheSectionsSheet()
    {
        QFETCH(int, tab);
        QFETCH(QString, chip);
        QFETCH(int, sheet);
        QFETCH(QString, sheetName);
        QFETCH(QString, role);
        QVERIFY(show(role, tab));
        if (!chip.isEmpty())
            QVERIFY(click(QStringLiteral("pbxHubChip_") + chip));
        QTRY_VERIFY(h->shown(QStringLiteral("pbxHubAdd")));
        QCOMPARE(hub()->property("sectionSheet").toInt(), sheet);
        QVERIFY(click(QStringLiteral("pbxHubAdd")));
        QTRY_VERIFY(popup(sheetName));
        QTRY_VERIFY(popup(sheetName)->property("opened").toBool());
        // A new record: nothing to edit.
        QVERIFY(!popup(sheetName)->property("existing").isValid() || popup(sheetName)->property("existing").isNull());
        closePopup(sheetName);
    }

    // An administrator's tap on a row opens it in its sheet; routes, audio, hours, blocks
    // and trunks do not open.
    void rowOpensItsRecord()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 5));
        QVERIFY(click(QStringLiteral("pbxHubRow_ext_1002Tap")));
        QTRY_VERIFY(popup(QStringLiteral("extensionFormSheet")));
        const PbxExtension edited = popup(QStringLiteral("extensionFormSheet"))->property("existing").value<PbxExtension>();
        QCOMPARE(edited.extensionNumber, QStringLiteral("1002"));
        closePopup(QStringLiteral("extensionFormSheet"));

        f.controller->setSelectedTab(10);
        QTRY_VERIFY(h->shown(QStringLiteral("pbxHubChip_out")));
        QVERIFY(click(QStringLiteral("pbxHubChip_out")));
        QTRY_VERIFY(h->item(QStringLiteral("pbxHubRow_Local")));
        QQuickItem* route = h->item(QStringLiteral("pbxHubRow_Local"));
        QVERIFY(!route->property("showsChevron").toBool());
        QVERIFY(!h->item(QStringLiteral("pbxHubRow_LocalTap"))->isEnabled());
    }

    // A delete asks first; the row goes only once the service took it and the reload no
    // longer holds it; a refusal keeps it and says why; Cancel sends nothing.
    void removeBehindConfirmation_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QString>("done");
        QTest::newRow("audio") << "rec" << "rec_hold" << "/api/recordings" << "Hold Music" << "Delete Hold Music?"
                               << "Deleted recording.";
        QTest::newRow("opening hours") << "tc" << "tc_hours" << "/api/time-conditions" << "Clinic Hours"
                                       << "Delete Clinic Hours?" << "Deleted time condition.";
        QTest::newRow("blocked number") << "bl" << "bl_spam" << "/api/blacklist" << "+1900" << "Unblock +1900?"
                                        << "Removed blacklist rule.";
        QTest::newRow("trunk") << "tr" << "tr_telnyx" << "/api/carrier-trunks" << "Telnyx" << "Delete Telnyx?"
                               << "Removed carrier trunk.";
    }
    void removeBehindConfirmation()
    {
        QFETCH(QString, chip);
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, done);
        const QString item = path + QLatin1Char('/') + id;
        bool accept = false;
        f.service->on("DELETE", item, [&](const RecordedRequest&) {
            if (!accept)
                return Reply::json(409, Json{{"error", "Still in use by Main Menu."}});
            pbx->remove(path.toStdString(), id.toStdString());
            return Reply::json(Json{{"ok", true}});
        });
        QVERIFY(show(QStringLiteral("super_admin"), 10));
        QVERIFY(click(QStringLiteral("pbxHubChip_") + chip));
        const QString row = QStringLiteral("pbxHubRow_") + id;
        QTRY_VERIFY(h->shown(row));

        // Cancelled: nothing sent.
        QVERIFY(click(QStringLiteral("deleteButton_") + id));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteCancel")));
        QCOMPARE(h->textOf(QStringLiteral("confirmDeleteTitle")), dialogTitle);
        QVERIFY(click(QStringLiteral("confirmDeleteCancel")));
        QTRY_VERIFY(!h->shown(QStringLiteral("confirmDeleteCancel")));
        // What the press could have sent arrives before a later round trip's answer.
        QVERIFY(f.roundTrip());
        QCOMPARE(f.service->countOf("DELETE", item), 0);

        // Refused: the row stays and the service's reason shows.
        QVERIFY(click(QStringLiteral("deleteButton_") + id));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QVERIFY(click(QStringLiteral("confirmDeleteAction")));
        QTRY_COMPARE(f.service->countOf("DELETE", item), 1);
        QTRY_VERIFY(notices().contains(QStringLiteral("Still in use by Main Menu.")));
        QCoro::waitFor(f.controller->admin()->fetchPbxHubData());
        QVERIFY(h->shown(row));
        QCOMPARE(f.service->countOf("DELETE", item), 1);

        // Accepted: the row goes with the reload.
        accept = true;
        QVERIFY(click(QStringLiteral("deleteButton_") + id));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QVERIFY(click(QStringLiteral("confirmDeleteAction")));
        QTRY_VERIFY(notices().contains(done));
        QTRY_VERIFY(!h->item(row));
        QVERIFY(!rowTitles().contains(title));
    }

    // The switch sends the change at once and moves only when the controller's list does:
    // a refusal leaves it and says so.
    void holidayModeMovesOnlyOnAcceptance()
    {
        bool accept = false;
        const QString path = QStringLiteral("/api/time-conditions/tc_hours/holiday");
        f.service->on("PUT", path, [&](const RecordedRequest&) {
            if (!accept)
                return Reply::json(503, Json{{"error", "Switch unavailable."}});
            pbx->lists["/api/time-conditions"][0]["holiday_mode"] = true;
            return Reply::json(Json{{"ok", true}});
        });
        // The offscreen platform turns hover off; a desktop's has it on.
        QStyleHints* hints = QGuiApplication::styleHints();
        const bool hover = hints->useHoverEffects();
        hints->setUseHoverEffects(true);
        const auto restore = qScopeGuard([&] { hints->setUseHoverEffects(hover); });
        QVERIFY(show(QStringLiteral("tenant_admin"), 10));
        QVERIFY(click(QStringLiteral("pbxHubChip_tc")));
        const QString name = QStringLiteral("holidaySwitch_tc_hours");
        QTRY_VERIFY(h->shown(name));
        QVERIFY(!hub()->shownRows().first().holiday);

        // Pointed at, it names itself (once the row is laid out where the pointer goes).
        QVERIFY(waitForLayout(h->window.get()));
        QQuickItem* sw = h->item(name);
        QTest::mouseMove(h->window.get(), sw->mapToScene(QPointF(sw->width() / 2, sw->height() / 2)).toPoint());
        QObject* tip = nullptr;
        QTRY_VERIFY((tip = sw->findChild<QObject*>(name + QStringLiteral("Tip"))));
        QTRY_VERIFY(tip->property("opened").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Holiday mode"));

        QVERIFY(click(name));
        QTRY_COMPARE(f.service->countOf("PUT", path), 1);
        QCOMPARE(f.service->requestsTo("PUT", path).first().body, QByteArray(R"({"holiday_mode":true})"));
        QTRY_VERIFY(!notices().isEmpty());
        QVERIFY2(notices().contains(QStringLiteral("Switch unavailable.")), qPrintable(notices().join('|')));
        QVERIFY(!hub()->shownRows().first().holiday);

        accept = true;
        QVERIFY(click(name));
        QTRY_VERIFY(notices().contains(QStringLiteral("Clinic Hours: Holiday Mode ON.")));
        QTRY_VERIFY(hub()->shownRows().first().holiday);
        QCOMPARE(hub()->shownRows().first().subtitle.left(16), QStringLiteral("Holiday mode on:"));
    }

    // The call button rings the row's number under its name.
    void callButtonPlacesTheCall()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 11));
        QVERIFY(click(QStringLiteral("callButton_q_sales")));
        QTRY_VERIFY(f.controller->call()->activeCall().has_value());
        QCOMPARE(f.controller->call()->activeCall()->number, QStringLiteral("500"));
        QCOMPARE(f.controller->call()->activeCall()->label, QStringLiteral("Sales"));
    }

    // By the keyboard alone: the search, the chips, a row and its buttons.
    void keyboardReachesEveryControl()
    {
        QVERIFY(show(QStringLiteral("tenant_admin"), 10));
        QVERIFY(QTest::qWaitForWindowActive(h->window.get()));
        QQuickItem* chip = tabTo(h->window.get(), QStringLiteral("pbxHubChip_tc"));
        QVERIFY(chip);
        QVERIFY(focusRingShown(chip));
        pressKey(h->window.get(), Qt::Key_Space);
        QTRY_COMPARE(hub()->selectedId(), QStringLiteral("tc"));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("holidaySwitch_tc_hours")));
        QVERIFY(tabTo(h->window.get(), QStringLiteral("deleteButton_tc_hours")));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteCancel")));
        pressKey(h->window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!h->shown(QStringLiteral("confirmDeleteCancel")));

        // The search's clear button is in the order too, after the text; Return clears and
        // hands the keyboard back to the text.
        QQuickItem* input = h->item(QStringLiteral("pbxHubSearchInput"));
        QVERIFY(typeInto(h->window.get(), input, QStringLiteral("main")));
        QQuickItem* clear = tabTo(h->window.get(), QStringLiteral("pbxHubSearchTrailing"));
        QVERIFY(clear);
        QVERIFY(focusRingShown(clear));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_COMPARE(hub()->query(), QString());
        QTRY_VERIFY(input->hasActiveFocus());

        QVERIFY(tabTo(h->window.get(), QStringLiteral("pbxHubChip_ivr"), 120, true));
        pressKey(h->window.get(), Qt::Key_Space);
        QTRY_COMPARE(hub()->selectedId(), QStringLiteral("ivr"));
        QQuickItem* row = tabTo(h->window.get(), QStringLiteral("pbxHubRow_ivr_mainTap"));
        QVERIFY(row);
        QVERIFY(focusRingShown(row));
        pressKey(h->window.get(), Qt::Key_Return);
        QTRY_VERIFY(popup(QStringLiteral("ivrFormSheet")));
        closePopup(QStringLiteral("ivrFormSheet"));
    }

    // An answer that lands after the page went touches nothing of it.
    void answerAfterThePageWent()
    {
        f.service->on("DELETE", QStringLiteral("/api/recordings/rec_hold"), Reply::held(Reply::json(Json{{"ok", true}})));
        QVERIFY(show(QStringLiteral("tenant_admin"), 10));
        QVERIFY(click(QStringLiteral("pbxHubChip_rec")));
        QTRY_VERIFY(h->shown(QStringLiteral("deleteButton_rec_hold")));
        QVERIFY(click(QStringLiteral("deleteButton_rec_hold")));
        QTRY_VERIFY(h->shown(QStringLiteral("confirmDeleteAction")));
        QVERIFY(click(QStringLiteral("confirmDeleteAction")));
        QTRY_COMPARE(f.service->heldCount(), 1);
        const int reloads = f.service->countOf("GET", QStringLiteral("/api/recordings"));
        f.controller->setSelectedTab(8);
        QTRY_VERIFY(!page());
        f.service->releaseHeld();
        // The accepted removal reloads the hub; nothing is said on the page that went.
        QTRY_VERIFY(f.service->countOf("GET", QStringLiteral("/api/recordings")) > reloads);
        QTRY_VERIFY(!f.controller->admin()->pbxHubLoading());
        QVERIFY(notices().isEmpty());
    }
};

QUORVEX_TEST_MAIN(TestPbxHubTab)
#include "tst_pbx_hub_tab.moc"
