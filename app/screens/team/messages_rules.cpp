/*
 * Turns the country's channel switches, a thread's fields and an unread count into the names,
 * titles and chip looks the inbox shows, keeping nothing between calls. The list of channels and
 * the default test the same switches in the same order, so the default is in the list.
 * MessagesInboxSheetState::channel() leans on that when the chosen channel is no longer offered.
 */
#include "screens/team/messages_rules.h"

#include "theme/pbx_palette.h"

namespace quorvex {

namespace {

const QString kSms = QStringLiteral("sms");
const QString kWhatsApp = QStringLiteral("whatsapp");
const QString kInternal = QStringLiteral("internal");

} // namespace

QStringList MessagesRules::channelsFor(bool sms, bool whatsapp)
{
    QStringList out;
    if (sms)
        out << kSms;
    if (whatsapp)
        out << kWhatsApp;
    // Internal depends on no switch, so the list is never empty: with both off it is just
    // "internal".
    out << kInternal;
    return out;
}

QString MessagesRules::defaultChannel(bool sms, bool whatsapp)
{
    if (sms)
        return kSms;
    if (whatsapp)
        return kWhatsApp;
    return kInternal;
}

QString MessagesRules::titleFor(bool composing, const std::optional<MessageThreadItem>& thread)
{
    // Compose mode wins over a thread that is still set.
    if (composing)
        return QStringLiteral("New SMS / WhatsApp Message");
    if (!thread)
        return QStringLiteral("SMS & WhatsApp Inbox");
    return thread->contactName + QStringLiteral(" (") + thread->channel.toUpper() + QLatin1Char(')');
}

QString MessagesRules::smsDisabledNoteFor(const QString& countryCode)
{
    return QStringLiteral("SMS disabled for ") + countryCode
           + QStringLiteral(" — enable an SMS provider for this country in Platform Rules.");
}

std::optional<QString> MessagesRules::contactNameFor(const QString& recipient, const QString& initialNumber,
                                                               const QString& initialName)
{
    if (initialName.trimmed().isEmpty() || initialNumber.trimmed().isEmpty())
        return std::nullopt;
    // Only outer spaces are ignored: " 5550100" still matches "5550100", but "555 0100" does not
    // and loses the name.
    if (recipient.trimmed() != initialNumber.trimmed())
        return std::nullopt;
    return initialName;
}

QString MessagesRules::badgeText(qint64 count)
{
    if (count > 999)
        return QStringLiteral("999+");
    return QString::number(count);
}

QString MessagesRules::threadTitle(const MessageThreadItem& thread)
{
    return thread.contactName + QStringLiteral(" (") + thread.contactNumber + QLatin1Char(')');
}

QString MessagesRules::channelLabel(const QString& channel)
{
    if (channel == kSms)
        return QStringLiteral("SMS");
    if (channel == kWhatsApp)
        return QStringLiteral("WhatsApp");
    // The match is exact, so "SMS" in capitals also lands here.
    return QStringLiteral("Internal");
}

QString MessagesRules::channelIcon(const QString& channel)
{
    return channel == kWhatsApp ? QStringLiteral("chat") : QStringLiteral("sms");
}

QColor MessagesRules::channelTone(const QString& channel)
{
    return channel == kWhatsApp ? StatusTone::good() : StatusTone::info();
}

} // namespace quorvex
