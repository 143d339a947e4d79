#pragma once

// The messages inbox's rules without state, for its state and its QML: the channels a
// country offers and the one a new thread starts on, the titles, the contact name that goes
// with a new thread, the unread badge and each channel's chip and avatar.

#include "models/comms_models.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

class MessagesRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "sms", "whatsapp" and "internal", as the country allows; the first of them.
    static QStringList channelsFor(bool sms, bool whatsapp);
    static QString defaultChannel(bool sms, bool whatsapp);
    // "New SMS / WhatsApp Message", "SMS & WhatsApp Inbox" or "<contact name> (<CHANNEL>)".
    static QString titleFor(bool composing, const std::optional<MessageThreadItem>& thread);
    static QString smsDisabledNoteFor(const QString& countryCode);
    // The opener's name goes with a new thread only while the recipient is still the
    // number it came with.
    static std::optional<QString> contactNameFor(const QString& recipient, const QString& initialNumber,
                                                 const QString& initialName);
    // "999+" above 999.
    Q_INVOKABLE static QString badgeText(qint64 count);
    // "<contact name> (<contact number>)".
    Q_INVOKABLE static QString threadTitle(const quorvex::MessageThreadItem& thread);
    // A channel's chip and avatar: "SMS", "WhatsApp", "Internal"; WhatsApp in the good
    // colour with the chat icon, any other channel in the info colour with the SMS icon.
    Q_INVOKABLE static QString channelLabel(const QString& channel);
    Q_INVOKABLE static QString channelIcon(const QString& channel);
    Q_INVOKABLE static QColor channelTone(const QString& channel);
};

} // namespace quorvex
