/*
 * Pairs the measured figures with the score and label derived from them; fromStats is what keeps
 * the two in step, since the members themselves are public and assignable.
 */
#pragma once

// One call-quality measurement of the connected call, with its MOS by the
// simplified E-model. An immutable value.

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class CallQualitySample {
    Q_GADGET
    QML_VALUE_TYPE(callQualitySample)
    Q_PROPERTY(double mos MEMBER mos CONSTANT)
    Q_PROPERTY(double rttMs MEMBER rttMs CONSTANT)
    Q_PROPERTY(double jitterMs MEMBER jitterMs CONSTANT)
    Q_PROPERTY(double lossPct MEMBER lossPct CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString codec MEMBER codec CONSTANT)
    Q_PROPERTY(QString transport MEMBER transport CONSTANT)
    Q_PROPERTY(QString sas MEMBER sas CONSTANT)
    Q_PROPERTY(QString cipher MEMBER cipher CONSTANT)
    Q_PROPERTY(QString localFingerprint MEMBER localFingerprint CONSTANT)
    Q_PROPERTY(QString remoteFingerprint MEMBER remoteFingerprint CONSTANT)

public:
    // A default-built sample is a placeholder, not a calculation: mosFor(24, 0, 0) would return
    // 4.4, while this starts at 1.0 with the matching label "Poor".
    double mos = 1.0;
    double rttMs = 24.0;
    double jitterMs = 0.0;
    double lossPct = 0.0;
    QString label = QStringLiteral("Poor");
    QString codec;
    QString transport;
    QString sas;
    QString cipher;
    QString localFingerprint;
    QString remoteFingerprint;

    // Arguments of the same type can be swapped without a compile error. The doubles run jitter,
    // loss, round trip here, but round trip, jitter, loss in mosFor.
    static CallQualitySample fromStats(QString codec, QString transport, QString cipher, QString localFingerprint,
                                       QString remoteFingerprint, QString sas, double jitterMs, double lossPct,
                                       double rttMs);

    // The E-model pieces, exposed for the screens and tests.
    static double mosFor(double rttMs, double jitterMs, double lossPct);
    // Lower bounds are inclusive: 3.6 is "Good", 3.5 is "Fair".
    static QString labelFor(double mos);

    bool operator==(const CallQualitySample&) const = default;
};

} // namespace quorvex
