#pragma once

// The colleague directory's state: the favourites and colleagues that the search passes,
// and the 10-second presence refresh that runs exactly while the view exists.

#include "models/record_list_model.h"
#include "screens/screen_state.h"
#include "services/directory.h"

#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

namespace quorvex {

class DirectoryViewState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* favourites READ favourites CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* colleagues READ colleagues CONSTANT)
    // Rises on each live-operations or directory notification: lamp and star bindings
    // read it so they follow the controller.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit DirectoryViewState(QObject* parent = nullptr);
    ~DirectoryViewState() override;

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    RecordListModel* favourites() { return &m_favourites; }
    RecordListModel* colleagues() { return &m_colleagues; }
    int revision() const { return m_revision; }
    bool polling() const { return m_timer.isActive(); }

    Q_INVOKABLE QString presence(const QString& number, int revision) const;
    Q_INVOKABLE bool isFavourite(const QString& key, int revision) const;
    Q_INVOKABLE void toggleFavourite(const quorvex::DirectoryEntry& entry);
    Q_INVOKABLE void call(const QString& number, const QString& name);

    // The searches over the controller's lists, made once per change of them: the
    // colleagues of the directory, and the favourites (colleagues or contacts).
    static DirectorySearch<DirectoryEntry> colleagueSearch(const QList<DirectoryEntry>& directory);
    static DirectorySearch<DirectoryEntry> favouriteSearch(const QList<DirectoryEntry>& favourites);
    // The lists the query shows, from the controller's lists.
    static QList<DirectoryEntry> shownColleagues(const QList<DirectoryEntry>& directory, const QString& query);
    static QList<DirectoryEntry> shownFavourites(const QList<DirectoryEntry>& favourites, const QString& query);

protected:
    void controllerReplaced() override;

private:
    void read();
    void fill();
    void bump();

    QList<QMetaObject::Connection> m_listeners;
    QString m_query;
    RecordListModelOf<DirectoryEntry> m_favourites{QByteArrayLiteral("key")};
    RecordListModelOf<DirectoryEntry> m_colleagues{QByteArrayLiteral("key")};
    DirectorySearch<DirectoryEntry> m_colleagueSearch;
    DirectorySearch<DirectoryEntry> m_favouriteSearch;
    QSet<QString> m_favouriteKeys;
    QTimer m_timer;
    int m_revision = 0;
};

} // namespace quorvex
