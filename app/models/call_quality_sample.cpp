/*
 * Turns round trip, jitter and loss into a score from 1.0 to 4.5, then into one of four labels,
 * and packs both with the other details of the call.
 */
#include "models/call_quality_sample.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

double roundToTenth(double v) { return std::round(v * 10.0) / 10.0; }

} // namespace

double CallQualitySample::mosFor(double rttMs, double jitterMs, double lossPct)
{
    // Half the round trip, jitter counted twice and a fixed 10 ms. A round trip of 100, jitter of
    // 10 and 1 % loss give 80, an impairment of 2, r = 88.7 and a score of 4.3.
    const double effectiveLatency = rttMs / 2.0 + 2.0 * jitterMs + 10.0;
    // Both branches give 4 at 160, so the curve has no jump; beyond that point each millisecond
    // costs four times as much.
    const double delayImpairment = effectiveLatency <= 160.0 ? effectiveLatency / 40.0 : (effectiveLatency - 120.0) / 10.0;
    const double r = std::clamp(93.2 - delayImpairment - 2.5 * lossPct, 0.0, 100.0);
    const double mos = 1.0 + 0.035 * r + 0.000007 * r * (r - 60.0) * (100.0 - r);
    // The cubic term can pull the score below 1 for a small r (r = 5 gives 0.992), hence the lower
    // clamp.
    return roundToTenth(std::clamp(mos, 1.0, 4.5));
}

QString CallQualitySample::labelFor(double mos)
{
    if (mos >= 4.1)
        return QStringLiteral("HD");
    if (mos >= 3.6)
        return QStringLiteral("Good");
    if (mos >= 3.0)
        return QStringLiteral("Fair");
    return QStringLiteral("Poor");
}

CallQualitySample CallQualitySample::fromStats(QString codec, QString transport, QString cipher,
                                               QString localFingerprint, QString remoteFingerprint, QString sas,
                                               double jitterMs, double lossPct, double rttMs)
{
    CallQualitySample s;
    s.mos = mosFor(rttMs, jitterMs, lossPct);
    // The label follows the rounded score: 4.06 becomes 4.1 and reads "HD".
    s.label = labelFor(s.mos);
    s.rttMs = rttMs;
    s.jitterMs = jitterMs;
    s.lossPct = roundToTenth(lossPct);
    s.codec = std::move(codec);
    s.transport = std::move(transport);
    s.cipher = std::move(cipher);
    s.localFingerprint = std::move(localFingerprint);
    s.remoteFingerprint = std::move(remoteFingerprint);
    s.sas = std::move(sas);
    return s;
}

} // namespace quorvex
