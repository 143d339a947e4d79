#pragma once

// The workspace shell's state (UI thread): what the navigation, the app bar, the network
// banner and the back bar show, read from the controller through the navigation table, and
// the shell's actions. It keeps nothing of its own but the listener that turns the
// controller's one-shot error into a floating message.

#include "screens/screen_state.h"
#include "screens/shell/workspace_tabs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class WorkspaceShellState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY navItemsChanged)
    Q_PROPERTY(QList<quorvex::WorkspaceNavItem> navItems READ navItems NOTIFY navItemsChanged)
    Q_PROPERTY(int effectiveTab READ effectiveTab NOTIFY changed)
    Q_PROPERTY(int navIndex READ navIndex NOTIFY changed)
    Q_PROPERTY(bool subPage READ subPage NOTIFY changed)
    Q_PROPERTY(QString backParentLabel READ backParentLabel NOTIFY changed)
    Q_PROPERTY(QString backTitle READ backTitle NOTIFY changed)
    // Badge counts indexed by tab; 0 shows no badge.
    Q_PROPERTY(QList<int> badgeCounts READ badgeCounts NOTIFY changed)
    // The app bar.
    Q_PROPERTY(QString tenantLabel READ tenantLabel NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(QString phoneStatusWord READ phoneStatusWord NOTIFY changed)
    Q_PROPERTY(QString phoneStatusLine READ phoneStatusLine NOTIFY changed)
    Q_PROPERTY(QString phoneStatusAccessibleName READ phoneStatusAccessibleName NOTIFY changed)
    // The line's colour: a meaning tone, or the palette's muted text when `phoneStatusMuted`.
    Q_PROPERTY(QColor phoneStatusTone READ phoneStatusTone NOTIFY changed)
    Q_PROPERTY(bool phoneStatusMuted READ phoneStatusMuted NOTIFY changed)
    // The do-not-disturb chip.
    Q_PROPERTY(bool dndEnabled READ dndEnabled NOTIFY changed)
    Q_PROPERTY(QString dndLabel READ dndLabel NOTIFY changed)
    Q_PROPERTY(QString dndTooltip READ dndTooltip NOTIFY changed)
    Q_PROPERTY(QString dndAccessibleName READ dndAccessibleName NOTIFY changed)
    // The network health banner, from the controller's network warning.
    Q_PROPERTY(bool networkShown READ networkShown NOTIFY changed)
    Q_PROPERTY(QString networkTitle READ networkTitle NOTIFY changed)
    Q_PROPERTY(QString networkDetail READ networkDetail NOTIFY changed)
    Q_PROPERTY(int networkBars READ networkBars NOTIFY changed)
    Q_PROPERTY(QColor networkTone READ networkTone NOTIFY changed)
    Q_PROPERTY(QString networkIcon READ networkIcon NOTIFY changed)

public:
    explicit WorkspaceShellState(QObject* parent = nullptr);
    ~WorkspaceShellState() override;

    bool hasUser() const;
    bool isAdmin() const;
    QList<WorkspaceNavItem> navItems() const { return WorkspaceTabs::items(isAdmin()); }
    int effectiveTab() const;
    int navIndex() const;
    bool subPage() const;
    QString backParentLabel() const;
    QString backTitle() const;
    QList<int> badgeCounts() const;
    QString tenantLabel() const;
    QString logoUrl() const;
    QString avatarLetter() const;
    QString phoneStatusWord() const;
    QString phoneStatusLine() const;
    QString phoneStatusAccessibleName() const;
    QColor phoneStatusTone() const;
    bool phoneStatusMuted() const;
    bool dndEnabled() const;
    QString dndLabel() const;
    QString dndTooltip() const;
    QString dndAccessibleName() const;
    bool networkShown() const;
    QString networkTitle() const;
    QString networkDetail() const;
    int networkBars() const;
    QColor networkTone() const;
    QString networkIcon() const;

    // The rules behind the app bar, for the tests as well.
    // The upper-cased first character of the first word of the trimmed name, or "?".
    static QString avatarLetterOf(const QString& name);
    // By the SIP status's name: "Online", "Connecting…", "Not connected" or "Offline".
    static QString phoneStatusWordOf(const QString& sipStatus);
    // "Ext 1001 · Online", or the word alone without an extension.
    static QString phoneStatusLineOf(const QString& extension, const QString& word);
    // The banner's colour for a warning level: red when offline, amber otherwise.
    static QColor networkToneOf(const QString& level);

    // The shell came on screen: from now on each notification of the startup area (which
    // holds it) hands the one-shot error, once, to `errorSurfaced`, in a step after the
    // current one.
    Q_INVOKABLE void start();

    // Every navigation goes through the controller's stored tab.
    Q_INVOKABLE void selectTab(int tab);
    // The navigation item at this position (Ctrl+1 is 0); nothing for a position past the end.
    Q_INVOKABLE void selectNavIndex(int index);
    // The back bar and the back action: with the call overlay up, it minimises the overlay;
    // else on a sub-page its parent, elsewhere Home; false (nothing done) on Home, where the
    // back action may leave the screen.
    Q_INVOKABLE bool back();
    // The chip: do not disturb the other way round; a refusal puts it back (the controller's
    // error then floats up like any other).
    Q_INVOKABLE void toggleDnd();

Q_SIGNALS:
    // Which navigation items show (the user's role) changed.
    void navItemsChanged();
    // The controller's one-shot error text, taken while the shell is on screen.
    void errorSurfaced(const QString& text);

protected:
    void controllerReplaced() override;

private:
    void scheduleSurface();
    void _surfaceErrors();
    void checkRole();

    QMetaObject::Connection m_errorListener;
    QMetaObject::Connection m_roleListener;
    QMetaObject::Connection m_badgeListener;
    bool m_surfacePending = false;
    bool m_admin = false;
};

} // namespace quorvex
