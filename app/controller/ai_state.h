#pragma once

#include "models/advanced_ops_models.h"
#include "models/ai_models.h"
#include "models/comms_models.h"
#include "models/ops_models.h"

#include <QString>

#include <optional>

namespace quorvex {

// The tenant country's messaging capabilities and the group-meeting service's configuration.
struct AiState {
    bool smsEnabled = true;
    bool whatsappEnabled = true;
    QString countryCode = QStringLiteral("US");
    QString agoraAppId;
    bool agoraHasCertificate = false;
    bool agoraEnabled = true;

    // Nothing here ends with the session: the next refresh reads it again.
    void endSession() {}
};

// What `analyzeLiveCallCopilot` hands back: one of the two is set.
struct CopilotAnalysis {
    std::optional<QString> error;
    std::optional<AiCopilotSuggestion> suggestion;
};

// What `testVendorOrderWebhook` hands back.
struct VendorWebhookTest {
    QString message;
    bool ok = false;
};

// A vendor AI set-up as `provisionVendorAi` sends it; the texts go as given.
struct VendorAiProvisioning {
    QString templateKey;
    QString businessName;
    QString mode; // "full_ai", "hybrid" or "human_first"
    QString humanExtension;
    QString menuText;
    QString orderWebhookUrl;
    QString orderWebhookKey; // left out of the request when empty
    QString customDataUrl;
    qint64 maxConcurrentCalls = 0;
};

} // namespace quorvex
