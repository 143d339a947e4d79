#pragma once

// What an administration form holds and the administration area's writes take: one draft
// per record, named after it, used by its create and its update alike. Each write sends
// the fields its request names (`AdminArea`'s comments say which), as the form has them;
// the area trims nothing.

#include "models/record_readers.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvex {

struct PbxExtensionDraft {
    QString tenantId;          // create
    QString extensionNumber;   // create
    QString callerIdName;
    QString callerIdNumber;    // create: the extension number when empty
    // Update: none or empty keeps the stored one. Create: sent as given (empty when none).
    std::optional<QString> sipPassword;
    std::optional<QString> voicemailPin;
    QString recordingPolicy;
    QString forwardTo;
    bool webrtcEnabled = false; // update
    QString status;            // update
    bool dndEnabled = false;   // update
};

struct PbxQueueDraft {
    QString tenantId;          // create
    QString name;
    QString queueExtension;    // create
    QString strategy;
    int maxWaitSec = 0;
    int slaTargetSec = 0;      // create
    QStringList agents;
    QString overflowType;
    QString overflowTarget;
    bool callbackEnabled = false;
    QStringList backupAgents;
    int backupAfterSec = 0;
    QString status;            // update
};

struct PbxRingGroupDraft {
    QString tenantId;          // create
    QString name;
    QString groupExtension;    // create
    QString strategy;
    QStringList members;
    int ringTimeout = 0;
    QString fallbackType;
    QString fallbackTarget;
};

struct PbxIvrDraft {
    QString tenantId;          // create
    QString name;
    QString greetingAudioPath;
    int timeout = 0;
    QString status;            // update
    TextMap keys;              // digit → "action:target", as `PbxIvr::actionsForServer` reads it
};

struct PbxDidDraft {
    QString tenantId;          // create
    QString phoneNumber;       // create
    QString countryCode;       // create
    // Update: none leaves the stored routing. Create: sent as given (empty when none).
    std::optional<QString> routingType;
    std::optional<QString> routingTargetLabel;
    double monthlyRental = 0;  // create
    std::optional<double> inboundRatePerMin; // sent only by the super administrator
    QString status;            // update
};

struct PbxConferenceDraft {
    QString tenantId;          // create
    QString name;
    QString roomNumber;        // create
    QString memberPin;
    QString moderatorPin;
    bool recordConference = false;
    int maxMembers = 0;
    QString status;            // update
};

struct PbxTimeConditionDraft {
    QString tenantId;
    QString name;
    QString timezone;
    QString businessHours;
    QString openDestType;
    QString openDestTarget;
    QString closedDestType;
    QString closedDestTarget;
    bool holidayMode = false;
};

struct PbxRecordingDraft {
    QString tenantId;
    QString name;
    QString category;
    QString sourceType;
    QString textPrompt;
    QString audioUrl;
    int durationSec = 0;
};

// A trunk belongs to the platform, not to a company: it names no tenant.
struct PbxCarrierTrunkDraft {
    QString carrierName;
    QString host;
    int port = 0;
    QString transport;
    QString username;
    QString password;          // never logged
    QString prefix;
    bool registerRequired = false;
    QString fromDomain;
    bool srtpEnabled = false;
};

struct PbxOutboundRouteDraft {
    QString tenantId;
    QString name;
    QString dialPrefix;
    QString outboundCid;
    QString primaryTrunk;
    QString backupTrunk;
    int stripDigits = 0;
    QString prepend;
    int priority = 0;
    bool pinProtected = false;
};

struct TenantDraft {
    QString companyName;
    QString domain;
    QString subdomain;
    QString billingType;
    double walletBalance = 0;
    int maxExtensions = 0;
    int maxChannels = 0;
};

} // namespace quorvex
