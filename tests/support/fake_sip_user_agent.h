#pragma once

// A scripted SIP user agent: records starts and stops, and reports what the test says.

#include "sip/sip_ua_service.h"

#include <QList>

namespace quorvex::testing {

class FakeSipUserAgent final : public sip::SipUaService {
public:
    QList<sip::SipUaConfig> starts;
    int stops = 0;
    bool connected = false;
    bool registered = false;
    bool running = false;
    sip::SipUaListener* listener = nullptr;

    void setListener(sip::SipUaListener* l) override { listener = l; }
    std::optional<QString> start(const sip::SipUaConfig& config) override
    {
        starts.append(config);
        running = true;
        return std::nullopt;
    }
    void stop() override
    {
        ++stops;
        running = connected = registered = false;
    }
    bool isConnected() const override { return connected; }
    bool isRegistered() const override { return registered; }
    bool isRunning() const override { return running; }
};

} // namespace quorvex::testing
