/*
 * Keeps the hub's chips and rows in step with the controller. The page supplies section ids, a
 * query and a selected position; rebuild() combines them with the viewer's role and the area's
 * lists and fills the two models. It runs after a change to any of these inputs and on the area's
 * and the session's signals, so it caches the made rows per section and remembers what was last
 * filtered. Deletes and the holiday switch start from a row's key, check that the row offers the
 * action, and let the record's type choose the area's call, whose answer comes back as a notice.
 */
#include "screens/pbx/pbx_hub_tab_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"

#include <QTimer>

#include <algorithm>
#include <functional>

namespace quorvex {

PbxHubTabState::PbxHubTabState(QObject* parent)
    : ScreenState(parent)
{
    // The lists and their loading; the role, which decides sections and actions.
    follow({ControllerArea::Admin, ControllerArea::Session});
    // Another section shares no row with the shown one: the rows shown take its records
    // rather than being made again.
    m_rows.setLargeChange(RecordListModel::LargeChange::Rewrite);
}

PbxHubTabState::~PbxHubTabState() = default;

void PbxHubTabState::controllerReplaced()
{
    // The old connections go first; otherwise signals of the former controller would still trigger
    // rebuild().
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    if (QuorvexController* c = controller()) {
        m_listeners << connect(c->admin(), &AdminArea::changed, this, &PbxHubTabState::rebuild);
        m_listeners << connect(c, &QuorvexController::sessionChanged, this, &PbxHubTabState::rebuild);
    }
    rebuild();
}

// An equal list ends here without a signal. Otherwise rebuild() runs before changed(), so whoever
// reacts to the signal reads the new chips and rows; setQuery() and select() keep the same order.
void PbxHubTabState::setSections(const QStringList& sections)
{
    if (sections == m_sections)
        return;
    m_sections = sections;
    rebuild();
    Q_EMIT changed();
}

void PbxHubTabState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // select() leaves the query alone, so it also applies to the next section chosen.
    m_query = query;
    rebuild();
    Q_EMIT changed();
}

// m_selected itself is not cut back: a kept 5 with three visible sections gives 2, and gives 5
// again once six are visible. The empty case is split off because std::clamp must not get an upper
// bound of -1.
int PbxHubTabState::selectedIndex() const
{
    // A kept position beyond the sections now visible selects the last one.
    return m_visible.isEmpty() ? 0 : std::clamp(m_selected, 0, int(m_visible.size()) - 1);
}

// Callers check m_visible first, since PbxHubRules would read the empty id as the extensions.
QString PbxHubTabState::selectedId() const
{
    return m_visible.isEmpty() ? QString() : m_visible.at(selectedIndex());
}

bool PbxHubTabState::canCreate() const
{
    return m_viewer.admin && !m_visible.isEmpty();
}

bool PbxHubTabState::loading() const
{
    const QuorvexController* c = controller();
    return c && c->admin()->pbxHubLoading();
}

void PbxHubTabState::select(int index)
{
    // Compares with the position in effect, not with m_selected: choosing the chip already shown
    // does nothing, even if a larger position is being kept.
    if (index < 0 || index >= m_visible.size() || index == selectedIndex())
        return;
    m_selected = index;
    rebuild();
    Q_EMIT changed();
}

void PbxHubTabState::rebuild()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    // The role comes first because it decides which sections are visible, and those decide the
    // selected id below.
    m_viewer = {c->isAdminUser(), c->isSuperAdminUser()};
    m_visible = PbxHubRules::visibleSections(m_sections, m_viewer);
    const AdminArea& admin = *c->admin();
    QList<PbxHubSection> chips;
    chips.reserve(m_visible.size());
    for (const QString& id : std::as_const(m_visible))
        chips.append({id, PbxHubRules::title(id), PbxHubRules::icon(id), PbxHubRules::count(admin, id)});
    m_chips.setRecords(std::move(chips));
    // With no section left, the caches go too: this releases the list copies they hold, and the
    // reset m_filtered keeps a later rebuild() from taking the emptied rows for current ones.
    if (m_visible.isEmpty()) {
        m_made.clear();
        m_filtered = {};
        m_rows.setRecords({});
        return;
    }
    const QString id = selectedId();
    auto [list, keepAlive] = PbxHubRules::listIdentity(admin, id);
    Made& made = m_made[id];
    // Rows are made again when the list's data is new or the role differs, as the role decides
    // their actions and company names. The kept copy holds the old data until this assignment, so
    // comparing addresses is reliable. Other sections keep their entries, so going back to an
    // unchanged one reuses its rows.
    if (made.list != list || made.admin != m_viewer.admin || made.superAdmin != m_viewer.superAdmin)
        made = {list, std::move(keepAlive), m_viewer.admin, m_viewer.superAdmin,
                PbxHubRules::searchableRows(admin, id, m_viewer)};
    // Everything the shown rows depend on. If none of it changed, as when a signal concerned
    // another list, the model is left untouched.
    Filtered filtered{list, id, m_query, m_viewer.admin, m_viewer.superAdmin};
    if (filtered == m_filtered)
        return;
    m_filtered = std::move(filtered);
    m_rows.setRecords(PbxHubRules::filter(made.rows, m_query));
}

bool PbxHubTabState::listTooLarge() const
{
    const QuorvexController* c = controller();
    return c && !m_visible.isEmpty() && PbxHubRules::tooLarge(*c->admin(), selectedId());
}

// Reads the area's present list, so the result may be invalid for a row that is still on show.
QVariant PbxHubTabState::record(const QString& key) const
{
    const QuorvexController* c = controller();
    return c && !m_visible.isEmpty() ? PbxHubRules::record(*c->admin(), selectedId(), key) : QVariant();
}

// Looks through the filtered rows alone, so a key hidden by the query gives null and its action is
// dropped. Use the pointer at once: the next rebuild() may replace the rows behind it.
const PbxHubRow* PbxHubTabState::rowFor(const QString& key) const
{
    for (const PbxHubRow& row : m_rows.records())
        if (row.key == key)
            return &row;
    return nullptr;
}

// ---- actions ------------------------------------------------------------------------------

void PbxHubTabState::pageShown()
{
    if (m_shown)
        return;
    // Set before the timer fires, so a second call in the meantime does not queue a second read.
    // With `this` as the timer's context, the read is dropped if the object goes first.
    m_shown = true;
    // After the first frame: the page draws what the controller holds, then reads.
    QTimer::singleShot(0, this, [this] {
        m_started = true;
        m_first.run([area = admin()] { return area->fetchPbxHubData(); }, [] {});
    });
}

void PbxHubTabState::refresh()
{
    m_pull.run([area = admin()] { return area->fetchPbxHubData(); }, [] {});
}

void PbxHubTabState::call(const QString& number, const QString& label)
{
    if (QuorvexController* c = controller())
        c->startOutboundCall(number, label);
}

void PbxHubTabState::removeConfirmed(const QString& key)
{
    const PbxHubRow* row = rowFor(key);
    // The tip is empty for viewers who are not administrators and for sections without a delete,
    // so this test also guards the write itself.
    if (row && !row->deleteTip.isEmpty())
        write(*row, true, false);
}

void PbxHubTabState::setHoliday(const QString& key, bool on)
{
    const PbxHubRow* row = rowFor(key);
    if (row && row->hasHoliday)
        write(*row, false, on);
}

// One path for both kinds of write; `on` matters just when `remove` is false. The record's type,
// not the selected section, picks the call, and an invalid record matches no type and ends without
// a write.
void PbxHubTabState::write(const PbxHubRow& row, bool remove, bool on)
{
    AdminArea* area = admin();
    const QVariant entity = record(row.key);
    // Holds the call without starting it; m_writes runs it at the end. The captures are copies
    // because the row and the record may be gone by then.
    std::function<QCoro::Task<QString>()> start;
    if (entity.metaType() == QMetaType::fromType<PbxTimeCondition>()) {
        const PbxTimeCondition rule = entity.value<PbxTimeCondition>();
        if (remove)
            start = [area, id = rule.id] { return area->deleteTimeCondition(id); };
        else
            start = [area, rule, on] { return area->toggleTimeConditionHoliday(rule, on); };
    } else if (!remove) {
        // Past the opening hours there is no switch to set, so what remains are deletes.
        return;
    } else if (entity.metaType() == QMetaType::fromType<PbxRecording>()) {
        start = [area, id = row.key] { return area->deleteRecording(id); };
    } else if (entity.metaType() == QMetaType::fromType<PbxBlacklistItem>()) {
        start = [area, id = row.key] { return area->deleteBlacklistEntry(id); };
    } else if (entity.metaType() == QMetaType::fromType<PbxCarrierTrunk>()) {
        start = [area, id = row.key] { return area->deleteCarrierTrunk(id); };
    } else {
        return;
    }
    m_writes.run(std::move(start), [this, area](QString message) {
        // Success and failure are both texts: the area keeps the failure's apart.
        const bool failed = area->takeWriteFailure().has_value();
        // An empty text raises no notice.
        if (!message.isEmpty())
            Q_EMIT noticeRequested(message, failed);
    });
}

} // namespace quorvex
