#pragma once

#include "models/pbx_models.h"

#include <QFlags>
#include <QList>

namespace quorvex {

// The hub's eleven lists, as flags.
enum class PbxList : quint16 {
    Extensions = 1 << 0,
    Queues = 1 << 1,
    Dids = 1 << 2,
    RingGroups = 1 << 3,
    Ivrs = 1 << 4,
    Conferences = 1 << 5,
    Recordings = 1 << 6,
    TimeConditions = 1 << 7,
    OutboundRoutes = 1 << 8,
    Blacklist = 1 << 9,
    CarrierTrunks = 1 << 10,
};
Q_DECLARE_FLAGS(PbxLists, PbxList)
Q_DECLARE_OPERATORS_FOR_FLAGS(PbxLists)
inline constexpr int kPbxListCount = 11;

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
    // The lists whose last answer was too large to read (each keeps what it held).
    PbxLists tooLarge;

    void endSession() { *this = AdminState(); }
};

} // namespace quorvex
