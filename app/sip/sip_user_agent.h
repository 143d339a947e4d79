#pragma once

#include "sip/sip_ua_service.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace quorvex::sip {

class SipServerTransaction;
class SipUaSession;

// Our SIP user agent over WebSocket (UI thread): one session (transport, transactions,
// registration) per start; a restart replaces the session, and a stopped session
// unregisters on its own before it closes, reporting nothing further.
class SipUserAgent : public QObject, public SipUaService {
    Q_OBJECT
public:
    explicit SipUserAgent(QObject* parent = nullptr);
    ~SipUserAgent() override;

    void setListener(SipUaListener* listener) override { m_listener = listener; }
    std::optional<QString> start(const SipUaConfig& config) override;
    void stop() override;
    bool isConnected() const override;
    bool isRegistered() const override;
    bool isRunning() const override;
    SipCallAttempt call(const QString& target, const SipCallOptions& options) override;
    void setMediaFactory(std::shared_ptr<CallMediaFactory> factory) override { m_mediaFactory = std::move(factory); }

    const SipUaConfig& config() const { return m_config; }
    // Sessions still unregistering after a stop or restart.
    int retiringSessions() const;

Q_SIGNALS:
    // An INVITE outside any dialog while no media factory is set (with one, the agent
    // makes the call itself). Without a receiver the agent answers 480.
    void incomingRequest(quorvex::sip::SipServerTransaction* transaction);

private:
    friend class SipUaSession;
    void retire(SipUaSession* session);

    SipUaListener* m_listener = nullptr;
    std::shared_ptr<CallMediaFactory> m_mediaFactory;
    SipUaConfig m_config;
    SipUaSession* m_session = nullptr;  // child; the running one
};

} // namespace quorvex::sip
