// The PBX hub's rules on tables, without a window: which sections a page shows to whom and
// in which order, the search, each kind of record as its row (texts, tone, actions by
// role), and the short text of a phone-menu key.

#include "screens/pbx/pbx_hub_rules.h"
#include "support/test_main.h"
#include "theme/pbx_palette.h"

#include <QTest>

using namespace quorvex;

namespace {

// The first flag is set for both kinds of administrator, the second only for the super
// administrator, who therefore passes every check made for a company administrator as well.
const PbxHubRules::Viewer kAgent{false, false};
const PbxHubRules::Viewer kTenantAdmin{true, false};
const PbxHubRules::Viewer kSuperAdmin{true, true};

// Turns the role named in a table into its viewer. Any text other than the two administrator roles
// gives the agent, the viewer with the fewest rights, so a misspelt role in a table tests the
// agent.
PbxHubRules::Viewer viewer(const QString& role)
{
    if (role == QLatin1String("super_admin"))
        return kSuperAdmin;
    if (role == QLatin1String("tenant_admin"))
        return kTenantAdmin;
    return kAgent;
}

} // namespace

// The tests share no state and need no controller: records are built from small JSON objects or by
// hand and passed to static functions. Each table can therefore be changed without regard to the
// others.
class TestPbxHubRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The chips keep the fixed order, whatever the page's order; trunks only for the super
    // administrator.
    void visibleSections_data()
    {
        // The columns are the section ids a page offers, the role that looks at it, and the ids
        // that remain in the order shown.
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("visible");
        // Not in the fixed order: "rec" is fifth here but has to come second in the results, right
        // after "ivr".
        const QStringList routing{"ivr", "tc", "out", "bl", "rec", "tr"};
        // The trunks, "tr", are dropped without a message or a gap; the other five stay.
        QTest::newRow("routing, company admin") << routing << "tenant_admin" << QStringList{"ivr", "rec", "tc", "out", "bl"};
        QTest::newRow("routing, super admin")
            << routing << "super_admin" << QStringList{"ivr", "rec", "tc", "out", "bl", "tr"};
        // The same six ids backwards give the same result as the row above, so the order cannot
        // come from the page.
        QTest::newRow("routing reversed") << QStringList{"tr", "bl", "out", "tc", "rec", "ivr"} << "super_admin"
                                          << QStringList{"ivr", "rec", "tc", "out", "bl", "tr"};
        // An agent sees these sections too. The role limits what can be done with a row, which
        // rows() checks, and here hides nothing.
        QTest::newRow("queues and groups") << QStringList{"q", "rg", "conf"} << "agent" << QStringList{"q", "rg", "conf"};
        QTest::newRow("extensions") << QStringList{"ext"} << "agent" << QStringList{"ext"};
        // An id that is not in the table of sections is left out. This differs from title() and
        // its neighbours, where an unknown id falls back to the extensions.
        QTest::newRow("unknown id") << QStringList{"zz", "did"} << "tenant_admin" << QStringList{"did"};
    }
    void visibleSections()
    {
        QFETCH(QStringList, offered);
        QFETCH(QString, role);
        QFETCH(QStringList, visible);
        QCOMPARE(PbxHubRules::visibleSections(offered, viewer(role)), visible);
    }

    // Spot checks of the texts and the sheet held for a section, one or two per function, not the
    // whole table.
    void sectionTable()
    {
        QCOMPARE(PbxHubRules::title(QStringLiteral("ivr")), QStringLiteral("Phone menus"));
        QCOMPARE(PbxHubRules::addLabel(QStringLiteral("tr")), QStringLiteral("Add Trunk"));
        QCOMPARE(PbxHubRules::emptyBody(QStringLiteral("ivr")),
                 QStringLiteral("A phone menu says \"press 1 for sales\" and sends the caller on."));
        QCOMPARE(PbxHubRules::sheet(QStringLiteral("out")), SheetCatalog::OutboundRouteForm);
        // Any other id is read as the extensions'.
        QCOMPARE(PbxHubRules::addLabel(QStringLiteral("nope")), QStringLiteral("Create Ext"));
        // The fallback has to agree between the functions: a button that reads "Create Ext" must
        // also open the extension sheet.
        QCOMPARE(PbxHubRules::sheet(QStringLiteral("nope")), SheetCatalog::ExtensionForm);
        // The last value is the number of records, which label() adds in brackets after the
        // section's title.
        PbxHubSection chip{QStringLiteral("q"), QStringLiteral("Queues"), QStringLiteral("headset_agent"), 3};
        QCOMPARE(chip.label(), QStringLiteral("Queues (3)"));
    }

    // The query is trimmed, letter case is ignored, and it may occur anywhere in the text.
    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "" << "Sales 500 ring_all" << true;
        // After trimming nothing is left, so this has to behave like the empty query and not look
        // for three blanks.
        QTest::newRow("blanks match everything") << "   " << "Sales" << true;
        QTest::newRow("capitals") << "SALES" << "Sales 500 ring_all" << true;
        QTest::newRow("trimmed") << "  500 " << "Sales 500 ring_all" << true;
        QTest::newRow("no match") << "support" << "Sales 500 ring_all" << false;
        // Letter case has to be compared by Unicode rules. A comparison that only knows A to Z
        // would not see the capital and the small E with accent as the same letter.
        QTest::newRow("accented capitals") << "ÉTIENNE" << "Étienne Roux 1003" << true;
    }
    // The page filters rows made once with their texts; it matches as matches() does.
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(PbxHubRules::matches(query, text), matches);
        // The second half runs the same query through the prepared rows of a section. Both ways
        // must agree, or the page would show other rows than the rule says.
        PbxHubRules::SearchableRows section;
        PbxHubRow row;
        // A row that should be found only by a blank query. None of the words in the table occurs
        // in "Nothing alike"; a new query that does, such as "thing", would break the expectation
        // below.
        row.key = QStringLiteral("other");
        section.append(row, QStringLiteral("Nothing alike"));
        // The same object is filled again and added under another key. A blank query expects both
        // keys, so the section must hold two separate rows.
        row.key = QStringLiteral("row");
        section.append(row, text);
        QStringList kept;
        for (const PbxHubRow& r : PbxHubRules::filter(section, query))
            kept << r.key;
        QStringList expected;
        // The expected keys are built in the order the rows were added, because filter() has to
        // keep that order. For "500" only "row" remains; for blanks it is "other", then "row"; for
        // "support" the list is empty.
        if (query.trimmed().isEmpty())
            expected << QStringLiteral("other");
        if (matches)
            expected << QStringLiteral("row");
        QCOMPARE(kept, expected);
    }

    // A key's value is an action, optionally followed by a colon and a target. The text is meant
    // for people, so a known action is put into words and a menu id is never shown.
    void menuStep_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("hangup") << "hangup" << "end call";
        QTest::newRow("voicemail") << "voicemail:1001" << "voicemail 1001";
        // The id after the colon is looked up in the menus that are passed in, and the name is
        // shown instead.
        QTest::newRow("known menu") << "ivr:ivr_after" << "After Hours";
        // A key may still point to a menu that no longer exists. The text then stays general and
        // does not show the bare id.
        QTest::newRow("menu gone") << "ivr:ivr_gone" << "another menu";
        QTest::newRow("transfer") << "transfer:+4420" << "+4420";
        // Without a colon there is no target, and an action without words of its own is shown as
        // it is.
        QTest::newRow("action alone") << "directory" << "directory";
        // Only the first colon separates action and target. Splitting at the last one would leave
        // "100@host" and lose the "sip:" part of the address.
        QTest::newRow("target with a colon") << "transfer:sip:100@host" << "sip:100@host";
    }
    void menuStep()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // The only menu passed to menuStep(), so "ivr_after" is found and "ivr_gone" is not.
        PbxIvr after;
        after.id = QStringLiteral("ivr_after");
        after.name = QStringLiteral("After Hours");
        QCOMPARE(PbxHubRules::menuStep(value, {after}), text);
    }

    // One record of each kind as its row, for a company administrator, the super
    // administrator and an agent: title, subtitle, badge, tone and what it offers.
    void rows_data()
    {
        // The role is not what makes the row: each row is already built here with one of the
        // viewer constants. Keep the two in step by hand, since rows() uses the role to decide
        // whether the row may open.
        QTest::addColumn<QString>("role");
        QTest::addColumn<PbxHubRow>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("deleteTip");
        QTest::addColumn<bool>("holiday");

        // Turned off and forwarding at once, to fix the order of the two texts. The recording
        // policy "always" adds nothing to the subtitle, whereas "on_demand" below does.
        const Json suspended{{"id", "ext_1"},           {"extension_number", "1004"}, {"caller_id_name", "Front Desk"},
                             {"company_name", "Northwind"}, {"status", "suspended"},   {"forward_to", "+13125550199"},
                             {"recording_policy", "always"}};
        const PbxExtension ext = PbxExtension::fromJson(suspended);
        QTest::newRow("ext suspended, forwarding")
            << "tenant_admin" << PbxHubRules::row(ext, kTenantAdmin) << "Front Desk"
            << "Turned off · Forwarding to +13125550199" << "1004" << StatusTone::critical() << true << "1004" << ""
            << false;
        // The same record as above. The super administrator looks at several companies, so the
        // company's name comes first; nothing else in the row changes.
        QTest::newRow("ext, super admin sees the company")
            << "super_admin" << PbxHubRules::row(ext, kSuperAdmin) << "Front Desk"
            << "Northwind · Turned off · Forwarding to +13125550199" << "1004" << StatusTone::critical() << true
            << "1004" << "" << false;
        // No status is given, and the row is neither marked as turned off nor as a warning: a
        // missing status must not count as suspended.
        const PbxExtension onDemand = PbxExtension::fromJson(
            Json{{"id", "ext_2"}, {"extension_number", "1002"}, {"caller_id_name", "Sam"}, {"recording_policy", "on_demand"}});
        QTest::newRow("ext recorded on request") << "agent" << PbxHubRules::row(onDemand, kAgent) << "Sam"
                                                 << "Records on request" << "1002" << StatusTone::info() << false
                                                 << "1002" << "" << false;
        // Do not disturb turns the subtitle into a warning, but the colour stays that of a working
        // extension. Only the suspended one above is shown as critical.
        const PbxExtension dnd = PbxExtension::fromJson(Json{
            {"id", "ext_3"}, {"extension_number", "1003"}, {"caller_id_name", "Kai"}, {"dnd_enabled", true}, {"recording_policy", "never"}});
        QTest::newRow("ext do not disturb") << "tenant_admin" << PbxHubRules::row(dnd, kTenantAdmin) << "Kai"
                                            << "Do not disturb" << "1003" << StatusTone::info() << true << "1003" << ""
                                            << false;

        // The strategy is stored as "round-robin" and shown with a blank. The queue's extension is
        // both its badge and the number to call.
        const PbxQueue queue = PbxQueue::fromJson(Json{{"id", "q_1"},
                                                       {"name", "Sales"},
                                                       {"queue_extension", "500"},
                                                       {"strategy", "round-robin"},
                                                       {"agent_count", 3},
                                                       {"callback_enabled", true}});
        QTest::newRow("queue") << "agent" << PbxHubRules::row(queue, kAgent) << "Sales"
                               << "3 agents · round robin · callback on" << "500" << StatusTone::outbound() << false
                               << "500" << "" << false;

        // The kind of target loses its underscore, giving "ring group 600", and the rent of 4.5 is
        // written with two decimals. The number itself is the title, so the badge is empty, and
        // the row offers no call.
        const PbxDid did = PbxDid::fromJson(Json{{"id", "did_1"},
                                                 {"phone_number", "+13125550100"},
                                                 {"routing_type", "ring_group"},
                                                 {"routing_target_label", "600"},
                                                 {"company_name", "Northwind"},
                                                 {"monthly_rental", 4.5}});
        QTest::newRow("number") << "tenant_admin" << PbxHubRules::row(did, kTenantAdmin) << "+13125550100"
                                << "Goes to ring group 600 · $4.50/month" << "" << StatusTone::good() << false << ""
                                << "" << false;
        // Here the company stands between the target and the price, unlike the extension's row,
        // where it comes first.
        QTest::newRow("number, super admin") << "super_admin" << PbxHubRules::row(did, kSuperAdmin) << "+13125550100"
                                             << "Goes to ring group 600 · Northwind · $4.50/month" << ""
                                             << StatusTone::good() << false << "" << "" << false;

        // The members are listed in their stored order, and the group's own number is the one to
        // call.
        const PbxRingGroup group = PbxRingGroup::fromJson(
            Json{{"id", "rg_1"}, {"name", "Reception"}, {"group_extension", "600"}, {"members", Json::array({"1001", "1002"})}});
        QTest::newRow("ring group") << "agent" << PbxHubRules::row(group, kAgent) << "Reception" << "Rings 1001, 1002"
                                    << "600" << StatusTone::info() << false << "600" << "" << false;

        // Three keys that cover a plain target, a menu that is gone and an action without a
        // target. The rows use the same wording as menuStep().
        PbxIvr menu;
        menu.id = QStringLiteral("ivr_main");
        menu.name = QStringLiteral("Main Menu");
        menu.keys.insert(QStringLiteral("1"), QStringLiteral("transfer:500"));
        menu.keys.insert(QStringLiteral("9"), QStringLiteral("ivr:ivr_gone"));
        menu.keys.insert(QStringLiteral("0"), QStringLiteral("hangup"));
        // Key 0 comes last, as on a telephone's keypad; sorting the keys as texts would put it
        // first. The list of menus holds only this one, so "ivr_gone" is not found and reads
        // "another menu".
        QTest::newRow("phone menu") << "tenant_admin" << PbxHubRules::row(menu, kTenantAdmin, {menu}) << "Main Menu"
                                    << "1 → 500 · 9 → another menu · 0 → end call" << "" << StatusTone::outbound()
                                    << false << "" << "" << false;
        // A menu without keys gets a sentence of its own, so that the subtitle is not left empty.
        PbxIvr empty;
        empty.id = QStringLiteral("ivr_empty");
        empty.name = QStringLiteral("Empty");
        QTest::newRow("phone menu without keys") << "tenant_admin" << PbxHubRules::row(empty, kTenantAdmin, {}) << "Empty"
                                                 << "No keys set up yet" << "" << StatusTone::outbound() << false << ""
                                                 << "" << false;

        // The PIN is mentioned but its digits, 4321, must not appear in the row. The JSON has no
        // field for recording and the row still says "recorded", so a missing field counts as
        // recorded.
        const PbxConference room = PbxConference::fromJson(Json{{"id", "conf_1"},
                                                                {"name", "Board Room"},
                                                                {"room_number", "3001"},
                                                                {"member_pin", "4321"},
                                                                {"max_members", 10},
                                                                {"active_participants", 2}});
        QTest::newRow("conference") << "agent" << PbxHubRules::row(room, kAgent) << "Board Room"
                                    << "2 of 10 in the room · PIN · recorded" << "3001" << StatusTone::accent() << false
                                    << "3001" << "" << false;

        // When there is a spoken text, it alone is the subtitle. Category and length are shown for
        // audio without one, as in the next row.
        const PbxRecording spoken = PbxRecording::fromJson(
            Json{{"id", "rec_1"}, {"name", "Welcome"}, {"text_prompt", "Thanks for calling Northwind."}});
        QTest::newRow("audio with prompt") << "tenant_admin" << PbxHubRules::row(spoken, kTenantAdmin) << "Welcome"
                                           << "Thanks for calling Northwind." << "" << StatusTone::info() << false << ""
                                           << "Delete recording" << false;
        const PbxRecording music = PbxRecording::fromJson(
            Json{{"id", "rec_2"}, {"name", "Hold"}, {"category", "hold_music"}, {"duration_sec", 95}});
        // The underscore in "hold_music" becomes a blank and the length is given in seconds. An
        // agent gets the same texts but nothing to delete with.
        QTest::newRow("audio, agent") << "agent" << PbxHubRules::row(music, kAgent) << "Hold" << "hold music · 95s" << ""
                                      << StatusTone::info() << false << "" << "" << false;

        // One record serves three rows: as it is, with holiday mode on, and seen by an agent.
        const Json hours{{"id", "tc_1"},
                         {"name", "Clinic Hours"},
                         {"business_hours", "Mon-Fri 08:00-17:00"},
                         {"closed_dest_type", "voicemail"},
                         {"closed_dest_target", "1001"}};
        // The part after "closed" is put together from the closed destination's type and target.
        // The last column says that the row has a holiday switch.
        QTest::newRow("opening hours") << "tenant_admin" << PbxHubRules::row(PbxTimeCondition::fromJson(hours), kTenantAdmin)
                                       << "Clinic Hours" << "Mon-Fri 08:00-17:00 · closed: voicemail 1001" << ""
                                       << StatusTone::outbound() << false << "" << "Delete opening hours" << true;
        // A copy, so that the agent's row further down is still made without holiday mode.
        Json holiday = hours;
        holiday["holiday_mode"] = true;
        // In holiday mode the opening hours do not apply, so the text names only where calls go
        // and is marked as a warning. The colour stays the same.
        QTest::newRow("opening hours on holiday")
            << "tenant_admin" << PbxHubRules::row(PbxTimeCondition::fromJson(holiday), kTenantAdmin) << "Clinic Hours"
            << "Holiday mode on: calls go to voicemail 1001" << "" << StatusTone::outbound() << true << ""
            << "Delete opening hours" << true;
        // The agent reads the same hours as the administrator, but gets neither the delete button
        // nor the holiday switch.
        QTest::newRow("opening hours, agent") << "agent" << PbxHubRules::row(PbxTimeCondition::fromJson(hours), kAgent)
                                              << "Clinic Hours" << "Mon-Fri 08:00-17:00 · closed: voicemail 1001" << ""
                                              << StatusTone::outbound() << false << "" << "" << false;

        // Made whole: the reader gives a blank trunk the default carrier.
        PbxOutboundRoute route;
        route.name = QStringLiteral("Local");
        route.dialPrefix = QStringLiteral("9");
        route.pinProtected = true;
        // The trunk's name is empty, and the row writes "default" in its place. As with the
        // conference, the PIN is shown only as a word.
        QTest::newRow("route on the default trunk")
            << "tenant_admin" << PbxHubRules::row(route, kTenantAdmin) << "Local" << "Numbers starting 9 · via default · PIN"
            << "" << StatusTone::warning() << false << "" << "" << false;

        // The stored direction "outbound" is shown as "Outgoing". The button says "Unblock"
        // instead of "Delete", which rows() treats as a case of its own.
        const PbxBlacklistItem blocked = PbxBlacklistItem::fromJson(
            Json{{"id", "bl_1"}, {"number_or_prefix", "+1900"}, {"reason", "Premium rate"}, {"direction", "outbound"}});
        QTest::newRow("blocked") << "tenant_admin" << PbxHubRules::row(blocked, kTenantAdmin) << "+1900"
                                 << "Outgoing · Premium rate" << "" << StatusTone::critical() << false << "" << "Unblock"
                                 << false;
        // No reason is set, so the subtitle must end after the direction, without a dangling
        // separator.
        PbxBlacklistItem both;
        both.id = QStringLiteral("bl_2");
        both.numberOrPrefix = QStringLiteral("+1555");
        both.direction = QStringLiteral("both");
        QTest::newRow("blocked both ways, agent") << "agent" << PbxHubRules::row(both, kAgent) << "+1555"
                                                  << "Incoming and outgoing" << "" << StatusTone::critical() << false
                                                  << "" << "" << false;

        // Host and port are joined by a colon, the transport is put in capitals, and "encrypted"
        // stands for the SRTP setting.
        const PbxCarrierTrunk trunk = PbxCarrierTrunk::fromJson(Json{
            {"id", "tr_1"}, {"carrier_name", "Telnyx"}, {"host", "sip.telnyx.test"}, {"port", 5061}, {"transport", "tls"}, {"srtp_enabled", true}});
        QTest::newRow("trunk") << "super_admin" << PbxHubRules::row(trunk, kSuperAdmin) << "Telnyx"
                               << "sip.telnyx.test:5061 · TLS · encrypted" << "" << StatusTone::info() << false << ""
                               << "Delete trunk" << false;
    }
    // The parts that follow from other columns are worked out here and have no columns of their
    // own: the label of the call and the text of the delete action.
    void rows()
    {
        QFETCH(QString, role);
        QFETCH(PbxHubRow, row);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, badge);
        QFETCH(QColor, accent);
        QFETCH(bool, warning);
        QFETCH(QString, call);
        QFETCH(QString, deleteTip);
        QFETCH(bool, holiday);
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.badgeText, badge);
        QCOMPARE(row.accent, accent);
        QCOMPARE(row.subtitleWarning, warning);
        QCOMPARE(row.callNumber, call);
        // Where there is a number to call, the call carries the row's title as its name. Without a
        // number the label is not checked.
        if (!call.isEmpty())
            QCOMPARE(row.callLabel, title);
        QCOMPARE(row.deleteTip, deleteTip);
        // The action follows from the tip: no tip gives no action, "Unblock" stays "Unblock", and
        // a longer tip such as "Delete trunk" gives the short "Delete".
        QCOMPARE(row.deleteAction, deleteTip.isEmpty() ? QString() : deleteTip == QLatin1String("Unblock") ? deleteTip : QStringLiteral("Delete"));
        QCOMPARE(row.hasHoliday, holiday);
        // Nobody but an administrator opens a record; routes, audio, hours, blocks and
        // trunks never open.
        if (role == QLatin1String("agent"))
            QVERIFY(!row.opens);
    }

    // Records open in their sheets for administrators, and only for them.
    void recordsOpenForAdministrators()
    {
        // rows() checks only that nothing opens for an agent. This is the other side: the same
        // record has to open for an administrator and stay closed for an agent.
        const PbxExtension ext = PbxExtension::fromJson(Json{{"id", "ext_1"}, {"extension_number", "1001"}});
        QVERIFY(PbxHubRules::row(ext, kTenantAdmin).opens);
        QVERIFY(!PbxHubRules::row(ext, kAgent).opens);
        // An id alone is enough; missing texts must not keep a record from opening.
        const PbxQueue queue = PbxQueue::fromJson(Json{{"id", "q_1"}});
        QVERIFY(PbxHubRules::row(queue, kTenantAdmin).opens);
        const PbxCarrierTrunk trunk = PbxCarrierTrunk::fromJson(Json{{"id", "tr_1"}});
        // A trunk stays closed even for the super administrator, so rights alone do not make a row
        // open.
        QVERIFY(!PbxHubRules::row(trunk, kSuperAdmin).opens);
    }

    // Each section searches its own fields.
    void searchTexts()
    {
        const PbxRingGroup group = PbxRingGroup::fromJson(
            Json{{"id", "rg_1"}, {"name", "Reception"}, {"group_extension", "600"}, {"members", Json::array({"1001", "1002"})}});
        // The members are written as a list in square brackets, separated by a comma and a blank.
        // The full text is compared because the next check relies on exactly this form.
        QCOMPARE(PbxHubRules::searchText(group), QStringLiteral("Reception 600 [1001, 1002]"));
        // The query spans two members, so it is found only while they are joined in this way.
        QVERIFY(PbxHubRules::matches(QStringLiteral("1001, 1002"), PbxHubRules::searchText(group)));
        // Holds a password and a domain, so that one record shows both what a search must not find
        // and what it must.
        const PbxExtension ext = PbxExtension::fromJson(Json{{"id", "ext_1"},
                                                             {"extension_number", "1001"},
                                                             {"caller_id_name", "Avery"},
                                                             {"sip_password", "hunter2-secret"},
                                                             {"domain", "sip.northwind.test"}});
        // Never the secrets: which rows a search leaves would tell them.
        QVERIFY(!PbxHubRules::matches(QStringLiteral("hunter2"), PbxHubRules::searchText(ext)));
        // Also shows that the text was filled from this record: with an empty text the check for
        // the password would pass without proving anything.
        QVERIFY(PbxHubRules::matches(QStringLiteral("northwind"), PbxHubRules::searchText(ext)));
        const PbxBlacklistItem blocked = PbxBlacklistItem::fromJson(
            Json{{"id", "bl_1"}, {"number_or_prefix", "+1900"}, {"reason", "Premium"}, {"direction", "outbound"}});
        // The search sees the stored word "outbound", not the "Outgoing" shown in the row, and
        // ignores letter case as before.
        QVERIFY(PbxHubRules::matches(QStringLiteral("OUTBOUND"), PbxHubRules::searchText(blocked)));
    }
};

// As in the other test, the moc file that follows is needed because the class with Q_OBJECT stands
// in a source file.
QUORVEX_TEST_MAIN(TestPbxHubRules)
#include "tst_pbx_hub_rules.moc"
