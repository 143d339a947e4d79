#pragma once

// How the screens name the softphone's SIP connection (its WebSocket address), in one place.
// Over the service's usual secure WebSocket on port 443 they keep their fixed texts ("WSS
// :443", "TLS 1.3"); over any other connection they say what it is, the scheme and the port
// in use, and claim no TLS on a plain one. Static rules, for QML and C++ alike.

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class SipLinkText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "wss" on port 443 (or no port): the connection the fixed texts describe.
    static bool isUsualSecure(const QString& url);
    // "wss" on any port.
    static bool isSecure(const QString& url);
    // "WSS :443", "WSS :8443", "WS :5066" (the scheme's default port when none is given).
    Q_INVOKABLE static QString transport(const QString& url);
    // The incoming-call banner's first line: "INCOMING SIP CALL • WSS :443".
    Q_INVOKABLE static QString bannerLine(const QString& url);
    // The head of the softphone settings' security summary: "TLS WSS", "TLS WSS :8443" or
    // "Unencrypted WS :5066".
    static QString summaryHead(const QString& url);
    // The signalling line of the settings' encryption text and of the media security dialog
    // (`settings`: the settings' wording, "TLS 1.3 encrypted").
    static QString signalingLine(const QString& url, bool settings);
    // The start-up splash: the calls feature's subtitle and the line beside the lock.
    Q_INVOKABLE static QString splashCallsSubtitle(const QString& url);
    Q_INVOKABLE static QString splashLockLine(const QString& url);
};

} // namespace quorvex
