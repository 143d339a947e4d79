#pragma once

#include "models/pbx_models.h"

#include <QList>

namespace quorvex {

// The tenant's PBX configuration as the hub load last read it: eleven lists, each replaced
// whole (never edited in place), and the hub loads still running.
struct AdminState {
    QList<PbxExtension> extensions;
    QList<PbxQueue> queues;
    QList<PbxDid> dids;
    QList<PbxRingGroup> ringGroups;
    QList<PbxIvr> ivrs;
    QList<PbxConference> conferences;
    QList<PbxRecording> recordings;
    QList<PbxTimeCondition> timeConditions;
    QList<PbxOutboundRoute> outboundRoutes;
    QList<PbxCarrierTrunk> carrierTrunks;
    QList<PbxBlacklistItem> blacklistItems;
    // Hub loads of this session that have not ended; `pbxHubLoading` while above 0.
    int hubLoadsRunning = 0;

    void endSession() { *this = AdminState(); }
};

} // namespace quorvex
