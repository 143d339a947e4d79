#pragma once

// The administration home's state (UI thread): the live-calls count and the tiles' counts,
// read from the controller as it notifies (nothing is fetched when the page shows; a pull
// runs the full refresh).

#include "screens/screen_state.h"

#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class AdminHubTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int liveCount READ liveCount NOTIFY changed)
    Q_PROPERTY(QString liveLine READ liveLine NOTIFY changed)
    Q_PROPERTY(QString extensionsLine READ extensionsLine NOTIFY changed)
    Q_PROPERTY(QString numbersLine READ numbersLine NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    explicit AdminHubTabState(QObject* parent = nullptr);
    ~AdminHubTabState() override;

    int liveCount() const;
    QString liveLine() const { return liveLineFor(liveCount()); }
    QString extensionsLine() const;
    QString numbersLine() const;
    bool refreshing() const { return m_pull.busy(); }

    // The number, a blank, and the singular word for one, else the plural.
    static QString count(qsizetype n, const QString& singular, const QString& plural);
    // The live-calls card's count line.
    static QString liveLineFor(int live);

    // Pull-to-refresh: the full refresh, waited for.
    Q_INVOKABLE void refresh();

private:
    ScreenAction m_pull{this, {.overlap = ScreenAction::Overlap::NewestWins}};
};

} // namespace quorvex
