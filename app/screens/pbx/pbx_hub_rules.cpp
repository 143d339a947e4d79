/*
 * Turns the PBX lists that AdminArea holds into sections and rows ready to show, from one constant
 * table of sections and a row() and searchText() overload per record type. A section id is
 * resolved through section(), then withList() picks the typed list and hands it to a generic
 * callable, so counting, lookup and row building share one dispatch. searchableRows() pairs a row
 * with its case-folded search text, and filter() later narrows those pairs without asking the area
 * again. No state is kept between calls: the area and the viewer's role are passed in, so a
 * changed list or role needs the rows made again.
 */
#include "screens/pbx/pbx_hub_rules.h"

#include "controller/admin_area.h"
#include "theme/pbx_palette.h"

#include <type_traits>

namespace quorvex {

namespace {

// Shared by joined() and by the subtitles put together by hand, so both kinds read alike.
const QString kSep = QStringLiteral(" · ");

// Holds plain literals so that the table can be constexpr; a text becomes a QString when one of
// the getters asks for it.
struct SectionRow {
    const char* id;
    const char* title;
    const char* icon;
    const char* addLabel;
    const char* emptyTitle;
    const char* emptyBody;
    SheetCatalog::Sheet sheet;
    // Whether a tap on a row opens the sheet above. The sheet is filled in where this is false
    // too, so sheet() has an answer for those sections as well.
    bool rowsOpen;
};

// The fixed order of the chips, whatever order a page offers them in.
constexpr SectionRow kSections[] = {
    {"ext", "Extensions", "badge", "Create Ext", "No extensions found", "Add one for each person or desk phone.",
     SheetCatalog::ExtensionForm, true},
    {"q", "Queues", "headset_agent", "Add Queue", "No queues yet",
     "A queue holds callers until someone in the team is free.", SheetCatalog::QueueForm, true},
    {"did", "Numbers", "public", "Add DID", "No phone numbers yet", "Add a number and choose who answers it.",
     SheetCatalog::DidForm, true},
    {"rg", "Ring Groups", "groups", "Add Group", "No ring groups yet", "A ring group rings several phones for one number.",
     SheetCatalog::RingGroupForm, true},
    {"ivr", "Phone menus", "account_tree", "Add IVR", "No phone menus yet",
     "A phone menu says \"press 1 for sales\" and sends the caller on.", SheetCatalog::IvrForm, true},
    {"conf", "Conferences", "hub", "Add Room", "No conference rooms yet",
     "A room that several people can dial into at once.", SheetCatalog::ConferenceForm, true},
    {"rec", "Audio", "library_music", "Add Audio", "No audio yet", "Greetings, announcements and hold music.",
     SheetCatalog::RecordingForm, false},
    {"tc", "Opening hours", "schedule", "Add Hours", "No opening hours yet",
     "Send calls somewhere else when you are closed.", SheetCatalog::TimeConditionForm, false},
    {"out", "Outgoing", "alt_route", "Add Route", "No outgoing routes yet",
     "Choose which carrier your outgoing calls use.", SheetCatalog::OutboundRouteForm, false},
    {"bl", "Blocked", "block", "Add Block", "No blocked numbers", "Block spam callers or expensive destinations.",
     SheetCatalog::BlacklistForm, false},
    {"tr", "SIP Trunks", "dns", "Add Trunk", "No SIP trunks", "Add the carrier that connects you to the phone network.",
     SheetCatalog::CarrierTrunkForm, false},
};

// The pointer goes into the constant table, so it stays valid for the whole run. The comparison is
// case-sensitive: "Q" does not find "q" and gives null.
const SectionRow* find(const QString& id)
{
    for (const SectionRow& row : kSections)
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

// Any other id reads as the extensions' section.
const SectionRow& section(const QString& id)
{
    const SectionRow* row = find(id);
    // The fallback is whichever row stands first, so moving another section to the top changes the
    // chip order and also what an unknown id means.
    return row ? *row : kSections[0];
}

// Dropping the empty parts lets callers pass an optional part as an empty string: {"3 agents",
// "ring all", ""} gives "3 agents · ring all" with no separator left hanging.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(kSep);
}

// "ring_all" and "round-robin" read with blanks.
QString spaced(QString word)
{
    // replace() edits in place, which is why the word is taken by value: the record keeps its
    // stored spelling.
    word.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return word;
}

// Unlike joined(), this keeps empty parts, so an empty field leaves two blanks in a row. The
// single blank between neighbouring fields lets a query run across them, as "1001 anna" does over
// a number and a name.
QString words(const QStringList& parts) { return parts.join(QLatin1Char(' ')); }

// An administrator opens the record's sheet.
bool opensFor(const QString& id, const PbxHubRules::Viewer& viewer)
{
    // Both must hold: a section marked false in the table stays closed to administrators too.
    return viewer.admin && PbxHubRules::rowsOpen(id);
}

// Fills what the rows have in common. Badge, call number and delete texts stay empty, which means
// "not offered", so a row() overload adds just what its record type has.
PbxHubRow base(const QString& sectionId, const QString& key, const QString& title, const QColor& accent,
               const PbxHubRules::Viewer& viewer)
{
    PbxHubRow r;
    r.key = key;
    r.title = title;
    r.accent = accent;
    r.icon = PbxHubRules::icon(sectionId);
    r.opens = opensFor(sectionId, viewer);
    return r;
}

// Leaving the tip empty for other viewers does more than hide the button:
// PbxHubTabState::removeConfirmed() refuses a row without a tip.
void deletable(PbxHubRow& r, const PbxHubRules::Viewer& viewer, const QString& tip,
               const QString& action = QStringLiteral("Delete"))
{
    if (!viewer.admin)
        return;
    r.deleteTip = tip;
    r.deleteAction = action;
}

} // namespace

// Put together on each read, so a title "Queues" with a count of 3 gives "Queues (3)".
QString PbxHubSection::label() const { return title + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'); }

QStringList PbxHubRules::sectionOrder()
{
    QStringList out;
    for (const SectionRow& row : kSections)
        out << QString::fromLatin1(row.id);
    return out;
}

// Walks the fixed order and asks whether each id was offered, not the other way round. That sorts
// the result and drops repeated and unknown ids: {"tr", "q", "ext", "q"} gives {"ext", "q"} for a
// viewer who is not the super administrator.
QStringList PbxHubRules::visibleSections(const QStringList& offered, const Viewer& viewer)
{
    QStringList out;
    for (const QString& id : sectionOrder()) {
        if (!offered.contains(id))
            continue;
        if (id == QLatin1String("tr") && !viewer.superAdmin)
            continue;
        out << id;
    }
    return out;
}

// The title and the two empty-card texts are read as UTF-8, the icon and the add label as Latin-1.
// A letter beyond ASCII therefore comes through whole just in the first three.
QString PbxHubRules::title(const QString& id) { return QString::fromUtf8(section(id).title); }
QString PbxHubRules::icon(const QString& id) { return QString::fromLatin1(section(id).icon); }
QString PbxHubRules::addLabel(const QString& id) { return QString::fromLatin1(section(id).addLabel); }
QString PbxHubRules::emptyTitle(const QString& id) { return QString::fromUtf8(section(id).emptyTitle); }
QString PbxHubRules::emptyBody(const QString& id) { return QString::fromUtf8(section(id).emptyBody); }
SheetCatalog::Sheet PbxHubRules::sheet(const QString& id) { return section(id).sheet; }
bool PbxHubRules::rowsOpen(const QString& id) { return section(id).rowsOpen; }

bool PbxHubRules::matches(const QString& query, const QString& text)
{
    // Trimming touches the ends alone; blanks inside the query must stand in the text as typed.
    const QString q = query.trimmed();
    return q.isEmpty() || text.contains(q, Qt::CaseInsensitive);
}

// Splits at the first colon, so a target may hold further colons. "ivr:42" becomes action "ivr"
// and target "42", and shows the name of the menu whose id is 42; "hangup" has no colon and is an
// action with an empty target.
QString PbxHubRules::menuStep(const QString& value, const QList<PbxIvr>& ivrs)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    const QString action = colon < 0 ? value : value.left(colon);
    const QString target = colon < 0 ? QString() : value.mid(colon + 1);
    if (action == QLatin1String("hangup"))
        return QStringLiteral("end call");
    if (action == QLatin1String("voicemail"))
        return QStringLiteral("voicemail ") + target;
    if (action == QLatin1String("ivr")) {
        for (const PbxIvr& menu : ivrs)
            if (menu.id == target)
                return menu.name;
        // Reached when no listed menu has the target's id, so the row shows neither an empty name
        // nor a raw id.
        return QStringLiteral("another menu");
    }
    // Other actions show their target alone: "queue:200" reads "200". Without a target the
    // action's own word is shown, so the step is blank just when the value holds neither.
    return target.isEmpty() ? action : target;
}

// ---- search texts ---------------------------------------------------------------------------

QString PbxHubRules::searchText(const PbxExtension& e)
{
    // The text may cover more than the row prints: the domain is found here though no subtitle
    // shows it.
    return words({e.extensionNumber, e.callerIdName, e.companyName, e.domain});
}
// The strategy goes in as stored while the row prints it through spaced(), so "ring_all" is
// matched with its underscore.
QString PbxHubRules::searchText(const PbxQueue& q) { return words({q.name, q.queueExtension, q.strategy}); }
QString PbxHubRules::searchText(const PbxDid& d)
{
    return words({d.phoneNumber, d.routingType, d.routingTargetLabel, d.companyName});
}
QString PbxHubRules::searchText(const PbxRingGroup& g)
{
    // The member list as it prints: "[1001, 1002]".
    return words({g.name, g.groupExtension, QLatin1Char('[') + g.members.join(QStringLiteral(", ")) + QLatin1Char(']')});
}
QString PbxHubRules::searchText(const PbxIvr& m) { return words({m.name, m.greetingAudioPath}); }
QString PbxHubRules::searchText(const PbxConference& c) { return words({c.name, c.roomNumber}); }
QString PbxHubRules::searchText(const PbxRecording& r) { return words({r.name, r.category, r.audioUrl, r.textPrompt}); }
QString PbxHubRules::searchText(const PbxTimeCondition& t) { return words({t.name, t.timezone, t.businessHours}); }
QString PbxHubRules::searchText(const PbxOutboundRoute& r) { return words({r.name, r.dialPrefix, r.primaryTrunk}); }
QString PbxHubRules::searchText(const PbxBlacklistItem& b) { return words({b.numberOrPrefix, b.reason, b.direction}); }
QString PbxHubRules::searchText(const PbxCarrierTrunk& t) { return words({t.carrierName, t.host, t.transport}); }

// ---- rows -----------------------------------------------------------------------------------

PbxHubRow PbxHubRules::row(const PbxExtension& e, const Viewer& viewer)
{
    const bool suspended = e.status == QLatin1String("suspended");
    PbxHubRow r = base(QStringLiteral("ext"), e.id, e.callerIdName, suspended ? StatusTone::critical() : StatusTone::info(),
                       viewer);
    // Flags are states that change how the extension answers. If there is one, the flags take the
    // place of the recording text and colour the subtitle as a warning: a suspended extension
    // forwarding to 2002 reads "Turned off · Forwarding to 2002".
    QStringList flags;
    if (suspended)
        flags << QStringLiteral("Turned off");
    if (e.dndEnabled)
        flags << QStringLiteral("Do not disturb");
    if (!e.forwardTo.isEmpty())
        flags << QStringLiteral("Forwarding to ") + e.forwardTo;
    QStringList parts;
    // The company is added to parts, not to flags, so it does not set the warning by itself.
    // joined() drops it when it is empty.
    if (viewer.superAdmin)
        parts << e.companyName;
    if (!flags.isEmpty()) {
        parts << flags;
        r.subtitleWarning = true;
    } else if (e.recordingPolicy == QLatin1String("always")) {
        parts << QStringLiteral("Calls recorded");
    } else if (e.recordingPolicy == QLatin1String("on_demand")) {
        parts << QStringLiteral("Records on request");
    } else {
        // Covers any policy other than the two above, an empty one included.
        parts << QStringLiteral("Not recorded");
    }
    r.subtitle = joined(parts);
    r.badgeText = e.extensionNumber;
    r.callNumber = e.extensionNumber;
    r.callLabel = e.callerIdName;
    return r;
}

PbxHubRow PbxHubRules::row(const PbxQueue& q, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("q"), q.id, q.name, StatusTone::outbound(), viewer);
    // Three agents, "round-robin" and callback enabled give "3 agents · round robin · callback
    // on"; without callback the empty third part disappears in joined().
    r.subtitle = joined({QString::number(q.agentCount) + QStringLiteral(" agents"), spaced(q.strategy),
                         q.callbackEnabled ? QStringLiteral("callback on") : QString()});
    r.badgeText = q.queueExtension;
    r.callNumber = q.queueExtension;
    r.callLabel = q.name;
    return r;
}

PbxHubRow PbxHubRules::row(const PbxDid& d, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("did"), d.id, d.phoneNumber, StatusTone::good(), viewer);
    // The price is fixed at two decimals, so a rental of 4.5 reads "$4.50/month". Badge and call
    // number are left empty, so the row shows its icon and has no call button.
    r.subtitle = joined({QStringLiteral("Goes to ") + spaced(d.routingType) + QLatin1Char(' ') + d.routingTargetLabel,
                         viewer.superAdmin ? d.companyName : QString(),
                         QStringLiteral("$") + QString::number(d.monthlyRental, 'f', 2) + QStringLiteral("/month")});
    return r;
}

PbxHubRow PbxHubRules::row(const PbxRingGroup& g, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("rg"), g.id, g.name, StatusTone::info(), viewer);
    r.subtitle = QStringLiteral("Rings ") + g.members.join(QStringLiteral(", "));
    r.badgeText = g.groupExtension;
    r.callNumber = g.groupExtension;
    r.callLabel = g.name;
    return r;
}

// Takes the whole menu list besides its own record, since a key may lead to another menu and
// menuStep() needs that menu's name.
PbxHubRow PbxHubRules::row(const PbxIvr& m, const Viewer& viewer, const QList<PbxIvr>& ivrs)
{
    PbxHubRow r = base(QStringLiteral("ivr"), m.id, m.name, StatusTone::outbound(), viewer);
    // Replaces the section's icon on the row alone; the chip keeps the one from the table.
    r.icon = QStringLiteral("record_voice_over");
    if (m.keys.isEmpty()) {
        r.subtitle = QStringLiteral("No keys set up yet");
    } else {
        QStringList steps;
        // A key "1" holding "ivr:42" reads "1 → Sales" when menu 42 is named Sales. The steps
        // follow the order in which the record holds its keys.
        for (const auto& [key, value] : m.keys)
            steps << key + QStringLiteral(" → ") + menuStep(value, ivrs);
        r.subtitle = joined(steps);
    }
    return r;
}

PbxHubRow PbxHubRules::row(const PbxConference& c, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("conf"), c.id, c.name, StatusTone::accent(), viewer);
    // Two people in a room for ten read "2 of 10 in the room". The row tells that a PIN is set,
    // not which one.
    r.subtitle = joined({QString::number(c.activeParticipants) + QStringLiteral(" of ") + QString::number(c.maxMembers)
                             + QStringLiteral(" in the room"),
                         c.hasPin ? QStringLiteral("PIN") : QString(),
                         c.recordConference ? QStringLiteral("recorded") : QString()});
    r.badgeText = c.roomNumber;
    r.callNumber = c.roomNumber;
    r.callLabel = c.name;
    return r;
}

PbxHubRow PbxHubRules::row(const PbxRecording& rec, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("rec"), rec.id, rec.name, StatusTone::info(), viewer);
    // A prompt text takes the whole subtitle. Without one, a category "hold_music" lasting 42
    // seconds reads "hold music · 42s".
    r.subtitle = !rec.textPrompt.isEmpty()
        ? rec.textPrompt
        : spaced(rec.category) + kSep + QString::number(rec.durationSec) + QLatin1Char('s');
    deletable(r, viewer, QStringLiteral("Delete recording"));
    return r;
}

PbxHubRow PbxHubRules::row(const PbxTimeCondition& t, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("tc"), t.id, t.name, StatusTone::outbound(), viewer);
    const QString closed = t.closedDestType + QLatin1Char(' ') + t.closedDestTarget;
    // Holiday mode replaces the business hours in the subtitle, because the row then says where
    // calls go now and not the usual hours.
    if (t.holidayMode) {
        r.subtitle = QStringLiteral("Holiday mode on: calls go to ") + closed;
        r.subtitleWarning = true;
    } else {
        r.subtitle = t.businessHours + kSep + QStringLiteral("closed: ") + closed;
    }
    // The switch is offered to administrators alone, and PbxHubTabState::setHoliday() tests this
    // same flag before it writes. The state below is filled in for other viewers too.
    r.hasHoliday = viewer.admin;
    r.holiday = t.holidayMode;
    deletable(r, viewer, QStringLiteral("Delete opening hours"));
    return r;
}

PbxHubRow PbxHubRules::row(const PbxOutboundRoute& route, const Viewer& viewer)
{
    // The name doubles as the key. It must stay the value that keyOf() returns for a route, or
    // record() would not find the row's record.
    PbxHubRow r = base(QStringLiteral("out"), route.name, route.name, StatusTone::warning(), viewer);
    r.subtitle = joined({QStringLiteral("Numbers starting ") + route.dialPrefix,
                         QStringLiteral("via ") + (route.primaryTrunk.isEmpty() ? QStringLiteral("default") : route.primaryTrunk),
                         route.pinProtected ? QStringLiteral("PIN") : QString()});
    return r;
}

PbxHubRow PbxHubRules::row(const PbxBlacklistItem& b, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("bl"), b.id, b.numberOrPrefix, StatusTone::critical(), viewer);
    // Any direction other than the two named, an empty one included, reads as both ways.
    const QString direction = b.direction == QLatin1String("inbound")    ? QStringLiteral("Incoming")
                              : b.direction == QLatin1String("outbound") ? QStringLiteral("Outgoing")
                                                                         : QStringLiteral("Incoming and outgoing");
    r.subtitle = joined({direction, b.reason});
    deletable(r, viewer, QStringLiteral("Unblock"), QStringLiteral("Unblock"));
    return r;
}

PbxHubRow PbxHubRules::row(const PbxCarrierTrunk& t, const Viewer& viewer)
{
    PbxHubRow r = base(QStringLiteral("tr"), t.id, t.carrierName, StatusTone::info(), viewer);
    // The brackets around the choice are needed because + binds tighter than ?:. Port 5061 with
    // "tls" and SRTP on reads as the host, then ":5061 · TLS · encrypted".
    r.subtitle = t.host + QLatin1Char(':') + QString::number(t.port) + kSep + t.transport.toUpper()
        + (t.srtpEnabled ? kSep + QStringLiteral("encrypted") : QString());
    deletable(r, viewer, QStringLiteral("Delete trunk"));
    return r;
}

// ---- a section's rows -----------------------------------------------------------------------

namespace {

// The record type picks the searchText() overload, while the caller's `make` decides how a row is
// built, as menus need an extra argument. Rows keep the order of the list.
template <class T, class Make>
PbxHubRules::SearchableRows build(const QList<T>& records, Make make)
{
    PbxHubRules::SearchableRows out;
    out.rows.reserve(records.size());
    out.texts.reserve(records.size());
    for (const T& record : records)
        out.append(make(record), PbxHubRules::searchText(record));
    return out;
}

// Calls `f` with the section's list.
template <class F>
auto withList(const AdminArea& a, const QString& id, F f)
{
    // The return type is deduced, so `f` must give the same type for each list type; that is why
    // record() and listIdentity() wrap their results in a QVariant. A new section needs its own
    // branch here, or it would silently be served the extensions.
    const QLatin1String key(section(id).id);
    if (key == QLatin1String("q"))
        return f(a.queues());
    if (key == QLatin1String("did"))
        return f(a.dids());
    if (key == QLatin1String("rg"))
        return f(a.ringGroups());
    if (key == QLatin1String("ivr"))
        return f(a.ivrs());
    if (key == QLatin1String("conf"))
        return f(a.conferences());
    if (key == QLatin1String("rec"))
        return f(a.recordings());
    if (key == QLatin1String("tc"))
        return f(a.timeConditions());
    if (key == QLatin1String("out"))
        return f(a.outboundRoutes());
    if (key == QLatin1String("bl"))
        return f(a.blacklistItems());
    if (key == QLatin1String("tr"))
        return f(a.carrierTrunks());
    // Serves "ext" itself and any unknown id, which section() has already turned into "ext".
    return f(a.extensions());
}

// A route has no id, so this plain overload, which wins over the template below, gives its name.
// Both must agree with the key that row() stores.
QString keyOf(const PbxOutboundRoute& route) { return route.name; }
template <class T>
QString keyOf(const T& record)
{
    return record.id;
}

} // namespace

// Counts the whole list, whatever the query; the size is narrowed to int for the chip.
int PbxHubRules::count(const AdminArea& a, const QString& id)
{
    return withList(a, id, [](const auto& list) { return int(list.size()); });
}

bool PbxHubRules::tooLarge(const AdminArea& a, const QString& id)
{
    // Extensions are left out on purpose of the lookup and answered by the last return. As in
    // withList(), a new section needs an entry here or it would report the extensions' state.
    static const std::pair<const char*, PbxList> kLists[] = {
        {"q", PbxList::Queues},          {"did", PbxList::Dids},      {"rg", PbxList::RingGroups},
        {"ivr", PbxList::Ivrs},          {"conf", PbxList::Conferences}, {"rec", PbxList::Recordings},
        {"tc", PbxList::TimeConditions}, {"out", PbxList::OutboundRoutes}, {"bl", PbxList::Blacklist},
        {"tr", PbxList::CarrierTrunks}};
    const QLatin1String key(section(id).id);
    for (const auto& [name, list] : kLists)
        if (key == QLatin1String(name))
            return a.tooLarge(list);
    return a.tooLarge(PbxList::Extensions);
}

// Searches the list in order, and the first record with the key wins. The QVariant carries the
// record's own type, which PbxHubTabState::write() reads to choose its call; an unknown key gives
// an invalid one.
QVariant PbxHubRules::record(const AdminArea& a, const QString& id, const QString& key)
{
    return withList(a, id, [&key](const auto& list) {
        for (const auto& item : list)
            if (keyOf(item) == key)
                return QVariant::fromValue(item);
        return QVariant();
    });
}

std::pair<const void*, QVariant> PbxHubRules::listIdentity(const AdminArea& a, const QString& id)
{
    // Lists share their data until one of them is changed, so the same address means the same
    // content. The copy in the QVariant holds on to that data, so its address cannot be reused by
    // a newer list while the caller keeps the pair. The const void* gives the lists' different
    // pointer types one common type.
    return withList(a, id, [](const auto& list) {
        return std::pair<const void*, QVariant>(list.constData(), QVariant::fromValue(list));
    });
}

QList<PbxHubRow> PbxHubRules::rows(const AdminArea& a, const QString& id, const QString& query, const Viewer& v)
{
    // Builds the section's rows anew on each call; a caller that searches repeatedly keeps
    // searchableRows() and calls filter() itself.
    return filter(searchableRows(a, id, v), query);
}

PbxHubRules::SearchableRows PbxHubRules::searchableRows(const AdminArea& a, const QString& id, const Viewer& v)
{
    return withList(a, id, [&v, &a](const auto& list) {
        // The branch must be if constexpr: no other record type has a row() with three arguments,
        // so a plain if would not compile.
        return build(list, [&v, &a](const auto& record) {
            // A phone menu's row names the menus its keys lead to.
            if constexpr (std::is_same_v<std::decay_t<decltype(record)>, PbxIvr>)
                return row(record, v, a.ivrs());
            else
                return row(record, v);
        });
    });
}

// Folding here keeps the rule that filter() relies on: texts[i] belongs to rows[i] and is already
// folded. Add rows through this method so that the two lists stay equally long.
void PbxHubRules::SearchableRows::append(PbxHubRow row, const QString& text)
{
    rows.append(std::move(row));
    texts.append(text.toCaseFolded());
}

QList<PbxHubRow> PbxHubRules::filter(const SearchableRows& section, const QString& query)
{
    // The query folded here and each text once when its row was made: the same match as
    // matches(), without folding every text again on each keystroke.
    const QString folded = query.trimmed().toCaseFolded();
    // A blank query hands back the stored list, which shares its data instead of copying the rows.
    if (folded.isEmpty())
        return section.rows;
    QList<PbxHubRow> out;
    // Goes by index because the text at i decides about the row at i. A query "  ANNA " has become
    // "anna" by now, so a plain case-sensitive contains() is enough.
    for (qsizetype i = 0; i < section.rows.size(); ++i)
        if (section.texts[i].contains(folded))
            out.append(section.rows[i]);
    return out;
}

} // namespace quorvex
