#include "screens/team/messages_inbox_sheet_state.h"

#include "controller/ai_area.h"
#include "controller/api_service.h"
#include "screens/team/messages_rules.h"

namespace quorvex {

MessagesInboxSheetState::MessagesInboxSheetState(QObject* parent)
    : ScreenState(parent)
{
    // The thread list and the country's messaging capabilities.
    follow({ControllerArea::Realtime, ControllerArea::Ai});
}

MessagesInboxSheetState::~MessagesInboxSheetState() = default;

void MessagesInboxSheetState::controllerReplaced()
{
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
    if (QuorvexController* c = controller())
        m_listeners << connect(c, &QuorvexController::realtimeChanged, this, &MessagesInboxSheetState::fillThreads);
    fillThreads();
}

void MessagesInboxSheetState::fillThreads()
{
    if (QuorvexController* c = controller())
        m_threads.setRecords(c->messageThreads());
}

void MessagesInboxSheetState::setInitialNumber(const QString& number)
{
    if (number == m_initialNumber)
        return;
    m_initialNumber = number;
    Q_EMIT changed();
}

void MessagesInboxSheetState::setInitialName(const QString& name)
{
    if (name == m_initialName)
        return;
    m_initialName = name;
    Q_EMIT changed();
}

QString MessagesInboxSheetState::channel() const
{
    const QStringList offered = channels();
    if (offered.contains(m_chosenChannel))
        return m_chosenChannel;
    // The country stopped offering the chosen channel (or its capabilities arrived after
    // the sheet opened): a new thread never goes out on one it does not allow.
    const AiArea* area = ai();
    return MessagesRules::defaultChannel(area && area->smsEnabled(), area && area->whatsappEnabled());
}

void MessagesInboxSheetState::setChannel(const QString& channel)
{
    if (!channels().contains(channel) || channel == m_chosenChannel)
        return;
    m_chosenChannel = channel;
    Q_EMIT changed();
}

QStringList MessagesInboxSheetState::channels() const
{
    const AiArea* area = ai();
    return MessagesRules::channelsFor(area && area->smsEnabled(), area && area->whatsappEnabled());
}

bool MessagesInboxSheetState::smsEnabled() const { return ai() && ai()->smsEnabled(); }

bool MessagesInboxSheetState::threadsTooLarge() const
{
    const QuorvexController* c = controller();
    return c && c->messageThreadsTooLarge();
}

QString MessagesInboxSheetState::smsDisabledNote() const
{
    return MessagesRules::smsDisabledNoteFor(ai() ? ai()->countryCode() : QString());
}

void MessagesInboxSheetState::setRecipient(const QString& recipient)
{
    if (recipient == m_recipient)
        return;
    m_recipient = recipient;
    m_sendError.clear();
    Q_EMIT changed();
}

void MessagesInboxSheetState::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    ++m_draftEdits;
    m_sendProblem.clear();
    m_sendError.clear();
    Q_EMIT changed();
}

QString MessagesInboxSheetState::title() const { return MessagesRules::titleFor(m_composing, m_thread); }

void MessagesInboxSheetState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_recipient = m_initialNumber;
    // Chosen once: later changes of the capabilities change the chips offered.
    const AiArea* area = ai();
    m_chosenChannel = MessagesRules::defaultChannel(area && area->smsEnabled(), area && area->whatsappEnabled());
    m_composing = !m_initialNumber.trimmed().isEmpty();
    Q_EMIT changed();
    refreshThreads();
}

void MessagesInboxSheetState::leave()
{
    m_ai.drop();
    m_load.drop();
    m_reloadingAfterSend = false;
    m_openWhenListed.clear();
    m_sendError.clear();
}

void MessagesInboxSheetState::openThread(const MessageThreadItem& thread)
{
    const bool another = !m_thread || m_thread->id != thread.id || m_composing;
    if (another) {
        leave();
        m_messages.setRecords({});
    }
    m_thread = thread;
    m_composing = false;
    const bool started = m_load.run([id = thread.id](QuorvexController& c) { return c.fetchThreadMessages(id); },
                                    [this](QList<MessageBubbleItem> messages) {
                                        m_messages.setRecords(std::move(messages));
                                        m_reloadingAfterSend = false;
                                    });
    if (!started) {
        m_reloadingAfterSend = false;
        Q_EMIT changed();
    }
}

void MessagesInboxSheetState::back()
{
    leave();
    m_thread.reset();
    m_composing = false;
    m_messages.setRecords({});
    Q_EMIT changed();
}

void MessagesInboxSheetState::compose()
{
    if (m_composing)
        return;
    back();
    m_composing = true;
    Q_EMIT changed();
}

void MessagesInboxSheetState::send()
{
    const QString text = m_draft.trimmed();
    if (text.isEmpty() || sending())
        return;
    // One request carries the whole text: a longer one is refused here, and kept to shorten.
    if (text.size() > kMaxInboxMessageLength) {
        m_sendProblem = QStringLiteral("A message can be at most 1,600 characters. Shorten it to send.");
        m_sendError.clear(); // one line says why the text is still there
        Q_EMIT changed();
        return;
    }
    if (!m_sendError.isEmpty()) {
        m_sendError.clear();
        Q_EMIT changed();
    }
    if (!m_composing && m_thread) {
        const MessageThreadItem thread = *m_thread;
        m_send.run([id = thread.id, text](QuorvexController& c) { return c.sendMessageToThread(id, text); },
                   [this, thread, edits = m_draftEdits](const MessageSendOutcome& outcome) {
                       // A refused send keeps the text in the field and says why.
                       if (!outcome.sent) {
                           showRefusal(outcome.error);
                           return;
                       }
                       // The text that went, unless the user has written on since.
                       if (m_draftEdits == edits)
                           setDraft(QString());
                       // The thread's messages again, while it is still the one shown.
                       if (m_thread && m_thread->id == thread.id && !m_composing) {
                           m_reloadingAfterSend = true;
                           openThread(thread);
                       }
                   });
        return;
    }
    if (!m_composing)
        return;
    const QString number = m_recipient.trimmed();
    const std::optional<QString> name = MessagesRules::contactNameFor(m_recipient, m_initialNumber, m_initialName);
    m_send.run([text, channel = channel(), name, number](QuorvexController& c) {
        return c.startNewMessageThread(text, channel, name, number);
    },
               [this, edits = m_draftEdits](const MessageSendOutcome& outcome) {
                   // A thread that did not start keeps the text and the recipient, in
                   // compose mode, so the user can correct and send again, and says why.
                   // One that started leaves compose mode, whether or not the answer named
                   // it: another Send would send the message again.
                   if (!outcome.sent) {
                       showRefusal(outcome.error);
                       refreshThreads();
                       return;
                   }
                   if (m_draftEdits == edits)
                       setDraft(QString());
                   if (m_composing) {
                       m_composing = false;
                       m_openWhenListed = outcome.threadId;
                       Q_EMIT changed();
                   }
                   refreshThreads();
               });
}

void MessagesInboxSheetState::showRefusal(const QString& error)
{
    if (error.isEmpty() || error == m_sendError)
        return;
    m_sendError = error;
    Q_EMIT changed();
}

void MessagesInboxSheetState::refreshThreads()
{
    m_refresh.run([](QuorvexController& c) { return c.fetchMessageThreads(); }, [this] {
        const QString id = std::exchange(m_openWhenListed, QString());
        if (id.isEmpty() || m_composing || m_thread || !controller())
            return;
        for (const MessageThreadItem& thread : controller()->messageThreads()) {
            if (thread.id == id) {
                openThread(thread);
                return;
            }
        }
    });
}

void MessagesInboxSheetState::draftAiReply()
{
    if (!aiOffered() || m_ai.busy())
        return;
    m_ai.run([id = m_thread->id](QuorvexController& c) { return c.generateAiMessageReply(id); },
             [this, edits = m_draftEdits](std::optional<QString> suggestion) {
                 // Leaving the thread drops the answer; text typed since it was asked for
                 // is the user's and stays.
                 if (!suggestion || suggestion->isEmpty() || m_draftEdits != edits)
                     return;
                 setDraft(*suggestion);
             });
}

} // namespace quorvex
