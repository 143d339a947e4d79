#pragma once

// The messages inbox's state (UI thread), made with one opening of the sheet and gone with
// it: the thread list (the controller's), the open thread and the messages fetched for it,
// compose mode with its channel and recipient, the text being written, and the send and
// AI-reply requests in flight. It follows the realtime area (the threads) and the AI area
// (the country's messaging capabilities).

#include "models/comms_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class MessagesInboxSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Given by the opener before `start()`; empty when none.
    Q_PROPERTY(QString initialNumber READ initialNumber WRITE setInitialNumber NOTIFY changed)
    Q_PROPERTY(QString initialName READ initialName WRITE setInitialName NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* threads READ threads CONSTANT)
    Q_PROPERTY(quorvex::RecordListModel* threadMessages READ threadMessages CONSTANT)
    Q_PROPERTY(bool threadOpen READ threadOpen NOTIFY changed)
    Q_PROPERTY(quorvex::MessageThreadItem thread READ thread NOTIFY changed)
    Q_PROPERTY(bool loadingThread READ loadingThread NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool aiPending READ aiPending NOTIFY changed)
    Q_PROPERTY(bool composing READ composing NOTIFY changed)
    // The channel a new thread goes out on: the one chosen while the country still offers
    // it, else the first the country offers.
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY changed)
    // "sms", "whatsapp" and "internal", as the country allows.
    Q_PROPERTY(QStringList channels READ channels NOTIFY changed)
    Q_PROPERTY(bool smsEnabled READ smsEnabled NOTIFY changed)
    Q_PROPERTY(QString smsDisabledNote READ smsDisabledNote NOTIFY changed)
    // The threads came back too large to read: the list says so.
    Q_PROPERTY(bool threadsTooLarge READ threadsTooLarge NOTIFY changed)
    // Why the text was not sent (it is too long); empty otherwise. The text stays.
    Q_PROPERTY(QString sendProblem READ sendProblem NOTIFY changed)
    Q_PROPERTY(QString recipient READ recipient WRITE setRecipient NOTIFY changed)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The writing row: a thread open or compose mode on.
    Q_PROPERTY(bool writing READ writing NOTIFY changed)
    // The AI reply button: only in a thread.
    Q_PROPERTY(bool aiOffered READ aiOffered NOTIFY changed)
    // Why the last send did not go (the service's reason), until the text, the recipient or
    // the view changes; empty otherwise.
    Q_PROPERTY(QString sendError READ sendError NOTIFY changed)

public:
    explicit MessagesInboxSheetState(QObject* parent = nullptr);
    ~MessagesInboxSheetState() override;

    QString initialNumber() const { return m_initialNumber; }
    void setInitialNumber(const QString& number);
    QString initialName() const { return m_initialName; }
    void setInitialName(const QString& name);
    RecordListModel* threads() { return &m_threads; }
    RecordListModel* threadMessages() { return &m_messages; }
    bool threadOpen() const { return m_thread.has_value(); }
    MessageThreadItem thread() const { return m_thread.value_or(MessageThreadItem{}); }
    bool loadingThread() const { return m_thread && m_load.busy(); }
    bool sending() const { return m_send.busy() || m_reloadingAfterSend; }
    bool aiPending() const { return m_ai.busy(); }
    bool composing() const { return m_composing; }
    QString channel() const;
    void setChannel(const QString& channel);
    QStringList channels() const;
    bool smsEnabled() const;
    QString smsDisabledNote() const;
    bool threadsTooLarge() const;
    QString recipient() const { return m_recipient; }
    void setRecipient(const QString& recipient);
    QString draft() const { return m_draft; }
    QString sendProblem() const { return m_sendProblem; }
    void setDraft(const QString& draft);
    QString title() const;
    bool writing() const { return m_composing || m_thread.has_value(); }
    bool aiOffered() const { return !m_composing && m_thread.has_value(); }
    QString sendError() const { return m_sendError; }

    // As the sheet opens: the recipient, the channel, compose mode for a number, and the
    // thread list read again (not waited for).
    Q_INVOKABLE void start();
    Q_INVOKABLE void openThread(const quorvex::MessageThreadItem& thread);
    // Back to the thread list, from a thread or compose mode.
    Q_INVOKABLE void back();
    Q_INVOKABLE void compose();
    Q_INVOKABLE void send();
    Q_INVOKABLE void draftAiReply();

protected:
    void controllerReplaced() override;

private:
    void fillThreads();
    void refreshThreads();
    // Leaves the open thread or compose mode: answers meant for it are dropped.
    void leave();
    // A send that did not go: its reason shows until the user edits or leaves.
    void showRefusal(const QString& error);

    QString m_initialNumber;
    QString m_initialName;
    RecordListModelOf<MessageThreadItem> m_threads{QByteArrayLiteral("id")};
    RecordListModelOf<MessageBubbleItem> m_messages{QByteArray()};
    std::optional<MessageThreadItem> m_thread;
    bool m_composing = false;
    bool m_started = false;
    QString m_chosenChannel = QStringLiteral("sms");
    QString m_recipient;
    QString m_draft;
    QString m_sendProblem;
    QString m_sendError;
    // Counts the edits of `m_draft`: an AI reply lands only on the text it was asked over.
    quint64 m_draftEdits = 0;
    bool m_reloadingAfterSend = false;
    // A started thread to open once the refreshed list holds it.
    QString m_openWhenListed;
    QList<QMetaObject::Connection> m_listeners;
    ScreenAction m_load{this, {.overlap = ScreenAction::Overlap::NewestWins}};
    ScreenAction m_send{this};
    ScreenAction m_ai{this};
    ScreenAction m_refresh{this, {.overlap = ScreenAction::Overlap::NewestWins}};
};

} // namespace quorvex
