/*
 * Defines plain value records for a phone system's extensions, queues, ring groups, numbers,
 * menus, schedules, routes, trunks, blocked numbers, conferences and recordings. Each is a gadget
 * whose fields QML reads through properties, and a RecordListModel given one of these types turns
 * each property name into a role name. RecordFilterModel looks those roles up as strings, so
 * renaming a property also affects the screens that name it. The records share no state and hold
 * no pointers to each other; a change arrives as a new record, compared with the old one through
 * operator==.
 */
#pragma once

// The tenant's telephone-system entities as the client holds them. Immutable values,
// built from the service's JSON by `fromJson` (lenient: never fails) or whole by the
// controller, fields in declaration order.

#include "models/json.h"
#include "models/record_readers.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace quorvex {

// With no constructor declared, the class is an aggregate: a braced list fills the fields by
// position. Swapping two neighbouring QString fields still compiles but puts values under the
// wrong names, so check every such list when the order changes. CONSTANT on a MEMBER property also
// leaves QML no way to write it.
class PbxExtension {
    // RecordListModel asserts that its record type has the meta-object this macro adds. It gives
    // property i the role RecordRole + 1 + i, so the order below sets role numbers, and it
    // reserves the name "record", which no property may take.
    Q_GADGET
    QML_VALUE_TYPE(pbxExtension)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString tenantId MEMBER tenantId CONSTANT)
    Q_PROPERTY(QString extensionNumber MEMBER extensionNumber CONSTANT)
    Q_PROPERTY(QString callerIdName MEMBER callerIdName CONSTANT)
    Q_PROPERTY(QString callerIdNumber MEMBER callerIdNumber CONSTANT)
    Q_PROPERTY(QString domain MEMBER domain CONSTANT)
    Q_PROPERTY(QString companyName MEMBER companyName CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString sipPassword MEMBER sipPassword CONSTANT)
    Q_PROPERTY(QString voicemailPin MEMBER voicemailPin CONSTANT)
    Q_PROPERTY(QString recordingPolicy MEMBER recordingPolicy CONSTANT)
    Q_PROPERTY(QString forwardTo MEMBER forwardTo CONSTANT)
    Q_PROPERTY(bool webrtcEnabled MEMBER webrtcEnabled CONSTANT)
    Q_PROPERTY(bool dndEnabled MEMBER dndEnabled CONSTANT)
    Q_PROPERTY(bool callWaiting MEMBER callWaiting CONSTANT)
    Q_PROPERTY(QString forwardBusy MEMBER forwardBusy CONSTANT)
    Q_PROPERTY(QString forwardNoanswer MEMBER forwardNoanswer CONSTANT)
public:
    QString id;
    QString tenantId;
    // Text, not a number, so 0042 stays distinct from 42 and a filter for 004 still finds it.
    QString extensionNumber;
    QString callerIdName;
    QString callerIdNumber;
    QString domain;
    QString companyName;
    QString status;
    QString sipPassword;
    QString voicemailPin;
    QString recordingPolicy;
    QString forwardTo;
    // The initialisers count when a record is built without these fields: PbxExtension{} has
    // webrtcEnabled and callWaiting true, dndEnabled false. Without them a plain local variable
    // would hold indeterminate bools.
    bool webrtcEnabled = true;
    bool dndEnabled = false;
    bool callWaiting = true;
    // These two stand after the bools, away from forwardTo, so a positional list must give them
    // last.
    QString forwardBusy;
    QString forwardNoanswer;

    static PbxExtension fromJson(const Json& json);
    // QMetaType::equals uses this operator, and RecordListModel sends no dataChanged for a matched
    // row whose old and new records are equal. A field left out of the comparison could therefore
    // go stale on screen; the defaulted form takes in new fields by itself.
    bool operator==(const PbxExtension&) const = default;
};

class PbxQueue {
    Q_GADGET
    QML_VALUE_TYPE(pbxQueue)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString tenantId MEMBER tenantId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString queueExtension MEMBER queueExtension CONSTANT)
    Q_PROPERTY(QString strategy MEMBER strategy CONSTANT)
    Q_PROPERTY(qint64 maxWaitSec MEMBER maxWaitSec CONSTANT)
    Q_PROPERTY(qint64 slaTargetSec MEMBER slaTargetSec CONSTANT)
    Q_PROPERTY(qint64 agentCount MEMBER agentCount CONSTANT)
    Q_PROPERTY(QStringList agents MEMBER agents CONSTANT)
    Q_PROPERTY(QString overflowType MEMBER overflowType CONSTANT)
    Q_PROPERTY(QString overflowTarget MEMBER overflowTarget CONSTANT)
    Q_PROPERTY(bool callbackEnabled MEMBER callbackEnabled CONSTANT)
    Q_PROPERTY(QStringList backupAgents MEMBER backupAgents CONSTANT)
    Q_PROPERTY(qint64 backupAfterSec MEMBER backupAfterSec CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
public:
    QString id;
    QString tenantId;
    QString name;
    QString queueExtension;
    QString strategy;
    // A queue built without these two holds 120 and 20, not zero. The type checks no range, so a
    // zero or negative value is kept as given.
    qint64 maxWaitSec = 120;
    qint64 slaTargetSec = 20;
    // Stored, not derived from the agents list, so whoever builds the record sets both.
    qint64 agentCount = 0;
    // RecordFilterModel tests a string list item by item: 101 finds a queue with agents 100 and
    // 101 by its second entry, and a match never spans two entries.
    QStringList agents;
    QString overflowType;
    QString overflowTarget;
    bool callbackEnabled = false;
    QStringList backupAgents;
    qint64 backupAfterSec = 0;
    QString status;

    static PbxQueue fromJson(const Json& json);
    bool operator==(const PbxQueue&) const = default;
};

class PbxRingGroup {
    Q_GADGET
    QML_VALUE_TYPE(pbxRingGroup)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString tenantId MEMBER tenantId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString groupExtension MEMBER groupExtension CONSTANT)
    Q_PROPERTY(QString strategy MEMBER strategy CONSTANT)
    Q_PROPERTY(QStringList members MEMBER members CONSTANT)
    Q_PROPERTY(qint64 ringTimeout MEMBER ringTimeout CONSTANT)
    Q_PROPERTY(QString fallbackType MEMBER fallbackType CONSTANT)
    Q_PROPERTY(QString fallbackTarget MEMBER fallbackTarget CONSTANT)
public:
    QString id;
    QString tenantId;
    QString name;
    QString groupExtension;
    QString strategy;
    // Order counts in the comparison: 101, 102 and 102, 101 make two unequal records even though
    // the members are the same.
    QStringList members;
    // If this role is among those searched, the number is compared as text, so typing 2 matches
    // 25.
    qint64 ringTimeout = 25;
    QString fallbackType;
    QString fallbackTarget;

    static PbxRingGroup fromJson(const Json& json);
    bool operator==(const PbxRingGroup&) const = default;
};

class PbxDid {
    Q_GADGET
    QML_VALUE_TYPE(pbxDid)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString tenantId MEMBER tenantId CONSTANT)
    Q_PROPERTY(QString phoneNumber MEMBER phoneNumber CONSTANT)
    Q_PROPERTY(QString countryCode MEMBER countryCode CONSTANT)
    Q_PROPERTY(QString routingType MEMBER routingType CONSTANT)
    Q_PROPERTY(QString routingTargetLabel MEMBER routingTargetLabel CONSTANT)
    Q_PROPERTY(QString companyName MEMBER companyName CONSTANT)
    Q_PROPERTY(double monthlyRental MEMBER monthlyRental CONSTANT)
    Q_PROPERTY(double inboundRatePerMin MEMBER inboundRatePerMin CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
public:
    QString id;
    QString tenantId;
    QString phoneNumber;
    QString countryCode;
    QString routingType;
    QString routingTargetLabel;
    QString companyName;
    // A number built without a rental holds 4.5, which can't be told from a real 4.5. Doubles
    // compare exactly in operator==, so a tiny rounding difference is enough to make two records
    // unequal.
    double monthlyRental = 4.5;
    double inboundRatePerMin = 0;
    QString status;

    static PbxDid fromJson(const Json& json);
    bool operator==(const PbxDid&) const = default;
};

// Holds the menu in two forms: the keys a client edits, and the service's own object, kept so that
// a save can hand it to actionsForServer as `existing`. Leaving that argument out means an empty
// object, with no further fields or hidden entries to carry over. Equality covers both forms, so a
// change in "_settings" alone makes two menus unequal.
class PbxIvr {
    Q_GADGET
    QML_VALUE_TYPE(pbxIvr)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString tenantId MEMBER tenantId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString greetingAudioPath MEMBER greetingAudioPath CONSTANT)
    Q_PROPERTY(qint64 timeout MEMBER timeout CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    // The menu keys in the service's order, as [{key, value}].
    Q_PROPERTY(QVariantList keys READ keyList CONSTANT)
    Q_PROPERTY(QVariantMap digitActions READ digitActionMap CONSTANT)
public:
    QString id;
    QString tenantId;
    QString name;
    QString greetingAudioPath;
    qint64 timeout = 5;
    QString status;
    // Client form: digit -> "action:param" (or "action").
    TextMap keys;
    // The service's "digit_actions" object as read, "_settings" included.
    Json digitActions = Json::object();

    static PbxIvr fromJson(const Json& json);

    // The "digit_actions" object to send for the edited `keys`. `existing` is the stored
    // menu's `digitActions` on a save: entries that match keep their further fields, and
    // entries the client never showed (null ones, "_settings") go back unchanged.
    static Json actionsForServer(const TextMap& keys, const Json& existing = Json::object());

    // Builds a fresh list on each read, so edits to the result don't reach the record. A list is
    // needed because QVariantMap sorts its keys: a menu ordered 9, 1, 0 would come out as 0, 1, 9.
    QVariantList keyList() const { return keys.toVariantList(); }
    // Converts the whole object on each read, so a caller that needs several entries should keep
    // the result. A converted value that isn't a map gives an empty one.
    QVariantMap digitActionMap() const { return json::toVariant(digitActions).toMap(); }

    bool operator==(const PbxIvr&) const = default;
};

class PbxTimeCondition {
    Q_GADGET
    QML_VALUE_TYPE(pbxTimeCondition)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString timezone MEMBER timezone CONSTANT)
    Q_PROPERTY(QString businessHours MEMBER businessHours CONSTANT)
    Q_PROPERTY(QString openDestType MEMBER openDestType CONSTANT)
    Q_PROPERTY(QString openDestTarget MEMBER openDestTarget CONSTANT)
    Q_PROPERTY(QString closedDestType MEMBER closedDestType CONSTANT)
    Q_PROPERTY(QString closedDestTarget MEMBER closedDestTarget CONSTANT)
    Q_PROPERTY(bool holidayMode MEMBER holidayMode CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
public:
    QString id;
    QString name;
    QString timezone;
    QString businessHours;
    // Four strings in a row, open pair first, type before target: a positional list with the pairs
    // swapped compiles and exchanges the open and closed destinations.
    QString openDestType;
    QString openDestTarget;
    QString closedDestType;
    QString closedDestTarget;
    bool holidayMode = false;
    QString status;

    static PbxTimeCondition fromJson(const Json& json);
    bool operator==(const PbxTimeCondition&) const = default;
};

// The one record here without an id. A RecordListModel told to key it by "id" would warn and match
// rows by value, so an edited route would count as one row removed and another added.
class PbxOutboundRoute {
    Q_GADGET
    QML_VALUE_TYPE(pbxOutboundRoute)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString dialPrefix MEMBER dialPrefix CONSTANT)
    Q_PROPERTY(QString primaryTrunk MEMBER primaryTrunk CONSTANT)
    Q_PROPERTY(bool pinProtected MEMBER pinProtected CONSTANT)
public:
    QString name;
    QString dialPrefix;
    QString primaryTrunk;
    bool pinProtected = false;

    static PbxOutboundRoute fromJson(const Json& json);
    bool operator==(const PbxOutboundRoute&) const = default;
};

class PbxCarrierTrunk {
    Q_GADGET
    QML_VALUE_TYPE(pbxCarrierTrunk)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString carrierName MEMBER carrierName CONSTANT)
    Q_PROPERTY(QString host MEMBER host CONSTANT)
    Q_PROPERTY(qint64 port MEMBER port CONSTANT)
    Q_PROPERTY(QString transport MEMBER transport CONSTANT)
    Q_PROPERTY(bool srtpEnabled MEMBER srtpEnabled CONSTANT)
public:
    QString id;
    QString carrierName;
    // Empty in PbxCarrierTrunk{}: the default host is a separate function, not an initialiser.
    QString host;
    // 5060 is SIP's standard port for UDP and TCP, while SIP over TLS uses 5061. The initialiser
    // doesn't follow the transport field, so a trunk on another port must set it.
    qint64 port = 5060;
    QString transport;
    bool srtpEnabled = false;

    // The carrier host a trunk without one gets (a build setting).
    static QString defaultCarrierHost();

    static PbxCarrierTrunk fromJson(const Json& json);
    bool operator==(const PbxCarrierTrunk&) const = default;
};

class PbxBlacklistItem {
    Q_GADGET
    QML_VALUE_TYPE(pbxBlacklistItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString numberOrPrefix MEMBER numberOrPrefix CONSTANT)
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    Q_PROPERTY(QString direction MEMBER direction CONSTANT)
public:
    QString id;
    // One field serves both whole numbers and prefixes, and no other field says which it holds.
    QString numberOrPrefix;
    QString reason;
    QString direction;

    static PbxBlacklistItem fromJson(const Json& json);
    bool operator==(const PbxBlacklistItem&) const = default;
};

class PbxConference {
    Q_GADGET
    QML_VALUE_TYPE(pbxConference)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString roomNumber MEMBER roomNumber CONSTANT)
    Q_PROPERTY(QString profile MEMBER profile CONSTANT)
    Q_PROPERTY(bool hasPin MEMBER hasPin CONSTANT)
    Q_PROPERTY(QString memberPin MEMBER memberPin CONSTANT)
    Q_PROPERTY(QString moderatorPin MEMBER moderatorPin CONSTANT)
    Q_PROPERTY(bool recordConference MEMBER recordConference CONSTANT)
    Q_PROPERTY(qint64 maxMembers MEMBER maxMembers CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(qint64 activeParticipants MEMBER activeParticipants CONSTANT)
public:
    QString id;
    QString name;
    QString roomNumber;
    QString profile;
    // Stored separately from the two pins, so a builder that fills in a pin must set this too.
    bool hasPin = false;
    QString memberPin;
    QString moderatorPin;
    // True unless given, so a conference built without this field counts as recorded.
    bool recordConference = true;
    qint64 maxMembers = 25;
    QString status;
    // Part of the equality: going from 3 to 4 makes the record unequal, and a matched row is then
    // reported as changed.
    qint64 activeParticipants = 0;

    static PbxConference fromJson(const Json& json);
    bool operator==(const PbxConference&) const = default;
};

class PbxRecording {
    Q_GADGET
    QML_VALUE_TYPE(pbxRecording)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(QString textPrompt MEMBER textPrompt CONSTANT)
    Q_PROPERTY(QString audioUrl MEMBER audioUrl CONSTANT)
    Q_PROPERTY(qint64 durationSec MEMBER durationSec CONSTANT)
public:
    QString id;
    QString name;
    QString category;
    QString textPrompt;
    QString audioUrl;
    // Starts at 15, so a recording built without a duration looks the same as one that really
    // lasts 15.
    qint64 durationSec = 15;

    static PbxRecording fromJson(const Json& json);
    bool operator==(const PbxRecording&) const = default;
};

} // namespace quorvex
