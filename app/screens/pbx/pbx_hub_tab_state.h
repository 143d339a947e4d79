#pragma once

// The PBX hub's state (UI thread): the sections its tab offers as chips with their counts,
// the selected one, the search, and the selected section's rows as one list model that
// changes only in the rows that changed; the actions on rows (call, remove after the
// page's confirmation, holiday mode) and the load after the first frame and on pull.

#include "models/record_list_model.h"
#include "screens/pbx/pbx_hub_rules.h"
#include "screens/screen_state.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

namespace quorvex {

class PbxHubTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // What the page's tab offers ("ext"; "ivr", "tc" ...), in any order.
    Q_PROPERTY(QStringList sections READ sections WRITE setSections NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // Index into the visible sections, clamped to them.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool showsChips READ showsChips NOTIFY changed)
    // The selected section's sheet (create, and open a row), and whether "Add" offers it.
    Q_PROPERTY(int sectionSheet READ sectionSheet NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    // The section's list came back too large to read: the page says so above the rows.
    Q_PROPERTY(bool listTooLarge READ listTooLarge NOTIFY changed)
    Q_PROPERTY(QString emptyBody READ emptyBody NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* chips READ chips CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* rows READ rows CONSTANT)

public:
    explicit PbxHubTabState(QObject* parent = nullptr);
    ~PbxHubTabState() override;

    QStringList sections() const { return m_sections; }
    void setSections(const QStringList& sections);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int selectedIndex() const;
    QString selectedId() const;
    bool isAdmin() const { return m_viewer.admin; }
    bool showsChips() const { return m_visible.size() > 1; }
    int sectionSheet() const { return int(PbxHubRules::sheet(selectedId())); }
    bool canCreate() const;
    QString addLabel() const { return PbxHubRules::addLabel(selectedId()); }
    QString emptyTitle() const { return PbxHubRules::emptyTitle(selectedId()); }
    bool listTooLarge() const;
    QString emptyBody() const { return PbxHubRules::emptyBody(selectedId()); }
    bool loading() const;
    bool refreshing() const { return m_pull.busy(); }
    RecordListModel* chips() { return &m_chips; }
    RecordListModel* rows() { return &m_rows; }
    const QList<PbxHubRow>& shownRows() const { return m_rows.records(); }

    // The page is on screen: one load on the next turn, not awaited (skipped if the page
    // went by then).
    Q_INVOKABLE void pageShown();
    // Pull-to-refresh: the same load, waited for.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void select(int index);
    // The record of the selected section's row `key`, for its sheet.
    Q_INVOKABLE QVariant record(const QString& key) const;
    Q_INVOKABLE void call(const QString& number, const QString& label);
    // The row `key` of the selected section, confirmed by the user: its delete, then its
    // message as a notice. The row goes when the controller's reload no longer holds it.
    Q_INVOKABLE void removeConfirmed(const QString& key);
    // The holiday switch of the opening hours `key`: the change asked for, sent at once; the
    // switch moves when the controller's list does.
    Q_INVOKABLE void setHoliday(const QString& key, bool on);

Q_SIGNALS:
    // A write's message, with whether it failed (its tone).
    void noticeRequested(const QString& message, bool failed);

protected:
    void controllerReplaced() override;

private:
    void rebuild();
    const PbxHubRow* rowFor(const QString& key) const;
    void write(const PbxHubRow& row, bool remove, bool on);

    QStringList m_sections;
    QStringList m_visible;
    QString m_query;
    int m_selected = 0;
    PbxHubRules::Viewer m_viewer;
    bool m_shown = false;
    bool m_started = false;
    QList<QMetaObject::Connection> m_listeners;
    RecordListModelOf<PbxHubSection> m_chips{QByteArrayLiteral("id")};
    RecordListModelOf<PbxHubRow> m_rows{QByteArrayLiteral("key")};
    // Each section's rows as made from the area's list, kept while that list and the viewer
    // stay: a keystroke or a switch back only filters them.
    struct Made {
        const void* list = nullptr;
        QVariant keepAlive; // holds `list`'s data, so no new list can take its address
        bool admin = false;
        bool superAdmin = false;
        PbxHubRules::SearchableRows rows;
    };
    QHash<QString, Made> m_made;
    // What the shown rows were filtered from: a notification that changed none of it (the
    // loading flag, another list) leaves them as they are.
    struct Filtered {
        const void* list = nullptr;
        QString section;
        QString query;
        bool admin = false;
        bool superAdmin = false;
        bool operator==(const Filtered&) const = default;
    };
    Filtered m_filtered;
    ScreenAction m_first{this};
    ScreenAction m_pull{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    // Deletes and switch changes of different rows, each with its own notice.
    ScreenAction m_writes{this, {.overlap = ScreenAction::Overlap::Each}};
};

} // namespace quorvex
