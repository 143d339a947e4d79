/*
 * Both classes are plain state holders: commands change public fields or append to lists, and the
 * test reads those fields or sets them itself. Nothing here raises events; the user agent only
 * stores its listener, and the test has to call it to report anything. Commands that return an
 * optional return it empty.
 */
#pragma once

// A scripted SIP user agent: records starts and stops, and reports what the test says.

#include "sip/sip_ua_service.h"

#include <QList>
#include <QStringList>

namespace quorvex::testing {

// A call the test drives by hand.
class FakeSipCall : public sip::SipUaCall {
public:
    FakeSipCall(QString id, sip::SipCallDirection dir, QString identity = {}, QString display = {})
        : m_id(std::move(id)), m_dir(dir), m_identity(std::move(identity)), m_display(std::move(display))
    {
    }
    QString id() const override { return m_id; }
    sip::SipCallDirection direction() const override { return m_dir; }
    QString remoteIdentity() const override { return m_identity; }
    QString remoteDisplayName() const override { return m_display; }
    // There is no media object, so code given this call must cope with null.
    sip::CallMedia* media() const override { return nullptr; }
    // Fixed answers: the call counts as established and not ended even after `hangup`, so a test
    // checks `hangups` instead.
    bool isEstablished() const override { return true; }
    bool isEnded() const override { return false; }
    bool isOnHold() const override { return held; }
    bool isRemoteHold() const override { return false; }
    bool isMuted() const override { return false; }
    std::optional<QString> answer(const sip::SipCallOptions& o) override
    {
        answered = o;
        return std::nullopt;
    }
    std::optional<QString> hangup(int code, const QByteArray& reason) override
    {
        // Code and reason share one string: 486 with `Busy Here` is kept as `486 Busy Here`, and
        // an empty reason leaves a trailing space.
        hangups << QStringLiteral("%1 %2").arg(code).arg(QString::fromUtf8(reason));
        return std::nullopt;
    }
    std::optional<QString> hold() override
    {
        held = true;
        return std::nullopt;
    }
    std::optional<QString> unhold() override
    {
        held = false;
        return std::nullopt;
    }
    // Accepted but not recorded; `isMuted` stays false.
    std::optional<QString> mute() override { return std::nullopt; }
    std::optional<QString> unmute() override { return std::nullopt; }
    std::optional<QString> sendDtmf(const QString&) override { return std::nullopt; }
    std::optional<QString> refer(const QString& target) override
    {
        refers << target;
        return std::nullopt;
    }

    std::optional<sip::SipCallOptions> answered;
    QStringList hangups;
    QStringList refers;
    bool held = false;

private:
    QString m_id;
    sip::SipCallDirection m_dir;
    QString m_identity;
    QString m_display;
};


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
        // Starting neither connects nor registers: `connected` and `registered` keep their values
        // until the test sets them or `stop` clears them.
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
