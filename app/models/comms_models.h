/*
 * Gives QML and C++ one shared shape for each record: public members, CONSTANT properties over
 * them, a static fromJson and member-wise equality. Text fallbacks live in the fromJson bodies and
 * not in the member initialisers, so a default-built record has empty strings where one read from
 * an empty object has words such as "Unknown". The numeric fallbacks 15, 0.025 and 85 stand in
 * both places and have to be changed together. CrmCallerProfile contains CrmCallerNote; the other
 * types do not refer to each other.
 */
#pragma once

// Voicemail, message threads, CRM, call rates, the recording library and the AI coach.
// Immutable values, read leniently from the service's JSON or built whole by the controller.

#include "models/json.h"
#include "models/record_readers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// One voicemail entry. Its id may have been made on this device, so code that talks to the service
// should go through serviceId() instead of reading id.
class VoicemailItem {
    Q_GADGET
    QML_VALUE_TYPE(voicemailItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString extensionNumber MEMBER extensionNumber CONSTANT)
    Q_PROPERTY(QString callerId MEMBER callerId CONSTANT)
    Q_PROPERTY(QString callerName MEMBER callerName CONSTANT)
    Q_PROPERTY(qint64 durationSec MEMBER durationSec CONSTANT)
    Q_PROPERTY(QString transcript MEMBER transcript CONSTANT)
    Q_PROPERTY(bool isRead MEMBER isRead CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString companyName MEMBER companyName CONSTANT)
    Q_PROPERTY(bool idIsLocal MEMBER idIsLocal CONSTANT)
public:
    QString id;
    QString extensionNumber;
    QString callerId;
    QString callerName;
    qint64 durationSec = 15;
    QString transcript;
    bool isRead = false;
    QString createdAt;
    QString companyName;
    // The service sent no id and `id` was made here: it names nothing on the service,
    // so it must never go into a request.
    bool idIsLocal = false;

    static VoicemailItem fromJson(const Json& json);

    // The id to use in requests to the service; nothing for a locally made id.
    std::optional<QString> serviceId() const { return idIsLocal ? std::nullopt : std::optional<QString>(id); }

    // The id takes part, so reading the same record without an id twice gives two unequal items.
    bool operator==(const VoicemailItem&) const = default;
};

// The longest message the inbox sends (ten SMS parts); a longer one is refused, unsent.
inline constexpr qsizetype kMaxInboxMessageLength = 1600;
// The longest message body and preview the inbox shows of what the service sends; longer
// ones are cut, with "…".
inline constexpr qsizetype kMaxShownMessageLength = 4000;
// Applied in MessageThreadItem::fromJson; a thread filled in directly by C++ code is not
// shortened.
inline constexpr qsizetype kMaxShownPreviewLength = 200;

// One conversation as a list shows it. It carries a preview and a count; the messages themselves
// are separate MessageBubbleItem values, which hold no link back to their thread.
class MessageThreadItem {
    Q_GADGET
    QML_VALUE_TYPE(messageThreadItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString channel MEMBER channel CONSTANT)
    Q_PROPERTY(QString contactName MEMBER contactName CONSTANT)
    Q_PROPERTY(QString contactNumber MEMBER contactNumber CONSTANT)
    Q_PROPERTY(QString lastMessagePreview MEMBER lastMessagePreview CONSTANT)
    Q_PROPERTY(qint64 unreadCount MEMBER unreadCount CONSTANT)
public:
    QString id;
    // Free text from the service, "sms" when it names none; no list of channels is enforced here.
    QString channel;
    QString contactName;
    QString contactNumber;
    QString lastMessagePreview;
    qint64 unreadCount = 0;

    static MessageThreadItem fromJson(const Json& json);
    bool operator==(const MessageThreadItem&) const = default;
};

class MessageBubbleItem {
    Q_GADGET
    QML_VALUE_TYPE(messageBubbleItem)
    Q_PROPERTY(QString direction MEMBER direction CONSTANT)
    Q_PROPERTY(QString body MEMBER body CONSTANT)
public:
    // Not checked against known values. A message without one counts as "outbound", whereas a
    // recording without one counts as "inbound".
    QString direction;
    QString body;

    static MessageBubbleItem fromJson(const Json& json);
    bool operator==(const MessageBubbleItem&) const = default;
};

class CrmContactItem {
    Q_GADGET
    QML_VALUE_TYPE(crmContactItem)
    Q_PROPERTY(QString phone MEMBER phone CONSTANT)
    Q_PROPERTY(QString displayName MEMBER displayName CONSTANT)
    Q_PROPERTY(QString company MEMBER company CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString address MEMBER address CONSTANT)
public:
    // Filled from phone_normalized, with phone as the second choice.
    QString phone;
    QString displayName;
    QString company;
    QString email;
    QString address;

    static CrmContactItem fromJson(const Json& json);
    bool operator==(const CrmContactItem&) const = default;
};

// Must stay above CrmCallerProfile, which holds a list of these and whose reader builds them from
// the "notes" array.
class CrmCallerNote {
    Q_GADGET
    QML_VALUE_TYPE(crmCallerNote)
    Q_PROPERTY(QString author MEMBER author CONSTANT)
    Q_PROPERTY(QString disposition MEMBER disposition CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
public:
    QString author;
    QString disposition;
    QString text;

    static CrmCallerNote fromJson(const Json& json);
    bool operator==(const CrmCallerNote&) const = default;
};

class CrmCallerProfile {
    Q_GADGET
    QML_VALUE_TYPE(crmCallerProfile)
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    Q_PROPERTY(bool matched MEMBER matched CONSTANT)
    Q_PROPERTY(QString contactName MEMBER contactName CONSTANT)
    Q_PROPERTY(QString company MEMBER company CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString address MEMBER address CONSTANT)
    Q_PROPERTY(QString tier MEMBER tier CONSTANT)
    Q_PROPERTY(qint64 totalCalls MEMBER totalCalls CONSTANT)
    Q_PROPERTY(qint64 answeredCalls MEMBER answeredCalls CONSTANT)
    Q_PROPERTY(qint64 missedCalls MEMBER missedCalls CONSTANT)
    Q_PROPERTY(QList<quorvex::CrmCallerNote> notes MEMBER notes CONSTANT)
public:
    QString number;
    // The service's own flag, taken as it comes: the other fields are filled whether or not it is
    // set.
    bool matched = false;
    QString contactName;
    QString company;
    QString email;
    QString address;
    QString tier;
    qint64 totalCalls = 0;
    qint64 answeredCalls = 0;
    qint64 missedCalls = 0;
    // The property spells this type with its namespace because moc records property types as text,
    // and an unqualified name could fail to match the registered type.
    QList<CrmCallerNote> notes;

    // Nothing when "notes" is present but not a list: the look-up then has no profile.
    static std::optional<CrmCallerProfile> fromJson(const Json& json);
    bool operator==(const CrmCallerProfile&) const = default;
};

class GlobalRateItem {
    Q_GADGET
    QML_VALUE_TYPE(globalRateItem)
    Q_PROPERTY(QString countryName MEMBER countryName CONSTANT)
    Q_PROPERTY(QString destinationPrefix MEMBER destinationPrefix CONSTANT)
    Q_PROPERTY(double sellRatePerMin MEMBER sellRatePerMin CONSTANT)
public:
    QString countryName;
    QString destinationPrefix;
    // No currency travels with the number, so a screen has to know it from elsewhere.
    double sellRatePerMin = 0.025;

    static GlobalRateItem fromJson(const Json& json);
    bool operator==(const GlobalRateItem&) const = default;
};

// One entry of the recording library. It says whether a transcript exists but does not hold the
// text, which is in RecordingTranscriptDetail.
class RecordingLibraryItem {
    Q_GADGET
    QML_VALUE_TYPE(recordingLibraryItem)
    Q_PROPERTY(QString callUuid MEMBER callUuid CONSTANT)
    Q_PROPERTY(QString direction MEMBER direction CONSTANT)
    Q_PROPERTY(QString callerId MEMBER callerId CONSTANT)
    Q_PROPERTY(QString calleeId MEMBER calleeId CONSTANT)
    Q_PROPERTY(qint64 durationSec MEMBER durationSec CONSTANT)
    Q_PROPERTY(QString createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString where MEMBER where CONSTANT)
    Q_PROPERTY(bool hasTranscript MEMBER hasTranscript CONSTANT)
    // The optional values are undefined in QML when absent.
    Q_PROPERTY(QVariant qaScore READ qaScoreValue CONSTANT)
    Q_PROPERTY(QVariant sentiment READ sentimentValue CONSTANT)
    Q_PROPERTY(QVariant sentimentEmotion READ sentimentEmotionValue CONSTANT)
    Q_PROPERTY(QVariant detectedLanguage READ detectedLanguageValue CONSTANT)
    Q_PROPERTY(QVariant qaSummary READ qaSummaryValue CONSTANT)
public:
    QString callUuid;
    QString direction;
    QString callerId;
    QString calleeId;
    qint64 durationSec = 0;
    QString createdAt;
    // "server" unless the record says otherwise; kept as text and not checked against known
    // places.
    QString where;
    bool hasTranscript = false;
    // These five can stay empty, so a recording that was not scored remains different from one
    // that scored 0.
    std::optional<qint64> qaScore;
    std::optional<QString> sentiment;
    std::optional<QString> sentimentEmotion;
    std::optional<QString> detectedLanguage;
    std::optional<QString> qaSummary;

    static RecordingLibraryItem fromJson(const Json& json);

    // The getters exist because the members are std::optional, which QML cannot read as such;
    // toVariant turns each into a value that a script can test.
    QVariant qaScoreValue() const { return records::toVariant(qaScore); }
    QVariant sentimentValue() const { return records::toVariant(sentiment); }
    QVariant sentimentEmotionValue() const { return records::toVariant(sentimentEmotion); }
    QVariant detectedLanguageValue() const { return records::toVariant(detectedLanguage); }
    QVariant qaSummaryValue() const { return records::toVariant(qaSummary); }
    // The optionals are compared too: no score and a score of 0 are unequal.
    bool operator==(const RecordingLibraryItem&) const = default;
};

// The analysis of one recording. It holds no callUuid, so whoever asks for it must remember which
// recording it belongs to.
class RecordingTranscriptDetail {
    Q_GADGET
    QML_VALUE_TYPE(recordingTranscriptDetail)
    Q_PROPERTY(QString transcript MEMBER transcript CONSTANT)
    Q_PROPERTY(qint64 qaScore MEMBER qaScore CONSTANT)
    Q_PROPERTY(QString sentiment MEMBER sentiment CONSTANT)
    Q_PROPERTY(QString sentimentEmotion MEMBER sentimentEmotion CONSTANT)
    Q_PROPERTY(QString detectedLanguage MEMBER detectedLanguage CONSTANT)
    Q_PROPERTY(QString summary MEMBER summary CONSTANT)
    Q_PROPERTY(QStringList coachingNotes MEMBER coachingNotes CONSTANT)
public:
    QString transcript;
    // Here 0 covers both a real zero and a missing score; RecordingLibraryItem::qaScore can tell
    // them apart.
    qint64 qaScore = 0;
    QString sentiment;
    QString sentimentEmotion;
    QString detectedLanguage;
    QString summary;
    QStringList coachingNotes;

    static RecordingTranscriptDetail fromJson(const Json& json);
    bool operator==(const RecordingTranscriptDetail&) const = default;
};

// One hint from the AI coach. An empty answer reads as "positive" with a score of 85, so these two
// fields cannot show whether the service sent them.
class AiCopilotSuggestion {
    Q_GADGET
    QML_VALUE_TYPE(aiCopilotSuggestion)
    Q_PROPERTY(QString sentiment MEMBER sentiment CONSTANT)
    Q_PROPERTY(qint64 sentimentScore MEMBER sentimentScore CONSTANT)
    Q_PROPERTY(QString suggestedReply MEMBER suggestedReply CONSTANT)
public:
    QString sentiment;
    qint64 sentimentScore = 85;
    QString suggestedReply;

    static AiCopilotSuggestion fromJson(const Json& json);
    bool operator==(const AiCopilotSuggestion&) const = default;
};

class VendorAiTemplate {
    Q_GADGET
    QML_VALUE_TYPE(vendorAiTemplate)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString businessCategory MEMBER businessCategory CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString sampleMenu MEMBER sampleMenu CONSTANT)
public:
    // Falls back to "general", so entries without a key all share one and it cannot serve as a
    // unique index.
    QString key;
    QString label;
    QString businessCategory;
    QString description;
    QString sampleMenu;

    static VendorAiTemplate fromJson(const Json& json);
    bool operator==(const VendorAiTemplate&) const = default;
};

} // namespace quorvex
