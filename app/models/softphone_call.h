#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// The call in progress as the controller keeps it and the call screens show it.
// An immutable value: changes go through copyWith.
class ActiveSoftphoneCall {
    Q_GADGET
    QML_VALUE_TYPE(activeSoftphoneCall)
    Q_PROPERTY(QString callUuid MEMBER callUuid CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    Q_PROPERTY(bool isIncoming MEMBER isIncoming CONSTANT)
    Q_PROPERTY(QDateTime startedAt MEMBER startedAt CONSTANT)
    Q_PROPERTY(bool isMuted MEMBER isMuted CONSTANT)
    Q_PROPERTY(bool isSpeaker MEMBER isSpeaker CONSTANT)
    Q_PROPERTY(bool isOnHold MEMBER isOnHold CONSTANT)
    Q_PROPERTY(bool isHeldByRemote MEMBER isHeldByRemote CONSTANT)
    Q_PROPERTY(bool isVideo MEMBER isVideo CONSTANT)
    Q_PROPERTY(bool isCameraEnabled MEMBER isCameraEnabled CONSTANT)
    Q_PROPERTY(QString dtmfSent MEMBER dtmfSent CONSTANT)
    Q_PROPERTY(QString transferredTo READ transferredToText CONSTANT)
    Q_PROPERTY(bool hasTransferTarget READ hasTransferTarget CONSTANT)

public:
    QString callUuid;   // the SIP call id, or a local id
    QString label;      // display label of the remote party
    QString number;     // remote number or dialled target
    bool isIncoming = false;
    QDateTime startedAt;
    bool isMuted = false;
    bool isSpeaker = false;
    bool isOnHold = false;       // we hold the call
    bool isHeldByRemote = false; // the other party holds it (their re-INVITE)
    bool isVideo = false;
    bool isCameraEnabled = false;
    QString dtmfSent;
    std::optional<QString> transferredTo;

    // The fields copyWith may change; an empty one keeps its value.
    struct Changes {
        std::optional<QString> dtmfSent = std::nullopt;
        std::optional<bool> isCameraEnabled = std::nullopt;
        std::optional<bool> isMuted = std::nullopt;
        std::optional<bool> isOnHold = std::nullopt;
        std::optional<bool> isHeldByRemote = std::nullopt;
        std::optional<bool> isSpeaker = std::nullopt;
        std::optional<bool> isVideo = std::nullopt;
        std::optional<QString> transferredTo = std::nullopt;
    };
    // A transfer target once set stays: an empty change cannot clear it.
    ActiveSoftphoneCall copyWith(const Changes& changes) const;

    QString transferredToText() const { return transferredTo.value_or(QString()); }
    bool hasTransferTarget() const { return transferredTo.has_value(); }

    bool operator==(const ActiveSoftphoneCall&) const = default;
};

} // namespace quorvex
