#pragma once

// Application links ("quorvex:", "tel:", "sip:", "sips:"): the ones the program was started
// with, the ones later starts hand over through a local socket (one running instance per
// user), and on macOS the open-URL event. Runs on the UI thread.

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace quorvex {

class AppLinks : public QObject {
    Q_OBJECT
public:
    explicit AppLinks(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~AppLinks() override;

    // A per-user socket in the runtime folder.
    static QString defaultServerName();
    static bool isAppLink(const QString& text);
    // The links among the program's arguments (the first argument, the program, is skipped).
    static QStringList linksFromArguments(const QStringList& arguments);
    // A later start: gives `links` to the running instance. True when one took them; the
    // caller then exits. Waits at most `timeoutMs` (only ever before any window exists).
    static bool handOver(const QString& serverName, const QStringList& links, int timeoutMs = 1000);

    QString serverName() const { return m_serverName; }
    // Becomes the running instance. False (see errorString) when the socket cannot be made.
    bool listen();
    bool isListening() const;
    QString errorString() const { return m_error; }

    void setLaunchLinks(const QStringList& links) { m_launch = links; }
    // The links the program started with; empty after the first call.
    QStringList takeLaunchLinks();

    // What one start may send at most.
    static constexpr qsizetype kMaxMessage = 16 * 1024;

Q_SIGNALS:
    void linkReceived(const QString& link);
    // Another start reached this one (with or without links).
    void activationRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void acceptConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    QString m_error;
    QStringList m_launch;
};

} // namespace quorvex
