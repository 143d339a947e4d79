#pragma once

#include <QString>

#include <memory>

class QTimer;

namespace quorvex {

class SessionClient;
struct RefreshFlight;

// The REST core's fields: the service address, the one HTTP client, the shared token
// renewal, the service's health and the session generation.
struct CoreState {
    QString baseUrl;                 // never changes while the program runs
    SessionClient* api = nullptr;    // created at its first use
    std::shared_ptr<RefreshFlight> refreshFlight; // the renewal in progress, shared by all who ask
    bool gatewayHealthy = true;
    QTimer* healthRetryTimer = nullptr; // runs only while the service is unhealthy
    // Every sign-in, restore and sign-out starts a new one; an answer that arrives for an
    // older one changes nothing.
    quint64 sessionGeneration = 0;

    // Nothing of the core ends with a session.
    void endSession() {}
};

} // namespace quorvex
