/*
 * Keeps two searchable lists, colleagues and favourites, in step with the controller, and polls
 * live operations on a timer. A change in the controller's data runs read(), which rebuilds both
 * searches; a new query runs only fill(), which filters the searches already made. Both paths end
 * in bump(), which raises the revision so that QML bindings ask again. A live-operations change
 * goes straight to bump(), because presence is looked up on demand and not stored here.
 */
#include "screens/dialer/directory_view_state.h"

#include "config/timing.h"
#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"

namespace quorvex {

DirectoryViewState::DirectoryViewState(QObject* parent)
    : ScreenState(parent)
{
    m_timer.setInterval(Timing::of(Delay::DirectoryRefresh));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (LiveOpsArea* live = liveOps())
            live->fetchLiveOps();
    });
}

// The timer goes with the state, so polling ends when the view does.
DirectoryViewState::~DirectoryViewState() = default;

void DirectoryViewState::controllerReplaced()
{
    // The old connections go first: if they stayed, signals from the previous controller's areas
    // would go on running read() and bump() here.
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    m_timer.stop();
    QuorvexController* c = controller();
    if (!c)
        return;
    // The directory is built from the extensions (admin), the CRM contacts (billing), the
    // favourites (directory) and the own extension (sip).
    m_listeners << connect(c->admin(), &AdminArea::changed, this, &DirectoryViewState::read);
    m_listeners << connect(c->billing(), &BillingArea::changed, this, &DirectoryViewState::read);
    for (auto signal : {&QuorvexController::directoryChanged, &QuorvexController::sipChanged})
        m_listeners << connect(c, signal, this, &DirectoryViewState::read);
    m_listeners << connect(c->liveOps(), &LiveOpsArea::changed, this, &DirectoryViewState::bump);
    // The connections report only later changes, so the lists are filled once by hand. The fetch
    // after it is needed because the timer first fires a whole interval after its start.
    read();
    c->liveOps()->fetchLiveOps();
    m_timer.start();
}

void DirectoryViewState::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    fill();
}

DirectorySearch<DirectoryEntry> DirectoryViewState::colleagueSearch(const QList<DirectoryEntry>& directory)
{
    QList<DirectoryEntry> colleagues;
    for (const DirectoryEntry& entry : directory) {
        if (entry.kind == DirectoryKind::colleague)
            colleagues.append(entry);
    }
    return {std::move(colleagues), [](const DirectoryEntry& entry) { return DirectorySearchForms(entry); }};
}

DirectorySearch<DirectoryEntry> DirectoryViewState::favouriteSearch(const QList<DirectoryEntry>& favourites)
{
    return {favourites, [](const DirectoryEntry& entry) { return DirectorySearchForms(entry); }};
}

QList<DirectoryEntry> DirectoryViewState::shownColleagues(const QList<DirectoryEntry>& directory, const QString& query)
{
    return colleagueSearch(directory).filter(query);
}

QList<DirectoryEntry> DirectoryViewState::shownFavourites(const QList<DirectoryEntry>& favourites, const QString& query)
{
    return favouriteSearch(favourites).filter(query);
}

void DirectoryViewState::read()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    // The controller builds the directory on each call: read it once per change, not per keystroke.
    m_colleagueSearch = colleagueSearch(c->directory());
    m_favouriteSearch = favouriteSearch(c->favourites());
    m_favouriteKeys = c->favouriteKeys();
    fill();
}

void DirectoryViewState::fill()
{
    m_favourites.setRecords(m_favouriteSearch.filter(m_query));
    m_colleagues.setRecords(m_colleagueSearch.filter(m_query));
    bump();
}

void DirectoryViewState::bump()
{
    ++m_revision;
    Q_EMIT changed();
}

// The unnamed argument is the revision. Its value is not used; a binding passes it so that it
// depends on the property and is evaluated again after each bump().
QString DirectoryViewState::presence(const QString& number, int) const
{
    const QuorvexController* c = controller();
    return c ? c->blfStatusForExtension(number) : QString();
}

// Answers from the keys taken at the last read(), not from the controller.
bool DirectoryViewState::isFavourite(const QString& key, int) const { return m_favouriteKeys.contains(key); }

// Changes nothing here: the star and the favourites list move only when a controller signal brings
// read() round again.
void DirectoryViewState::toggleFavourite(const DirectoryEntry& entry)
{
    if (QuorvexController* c = controller())
        c->toggleFavourite(entry);
}

void DirectoryViewState::call(const QString& number, const QString& name)
{
    if (QuorvexController* c = controller())
        c->startOutboundCall(number, name);
}

} // namespace quorvex
