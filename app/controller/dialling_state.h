#pragma once

#include "models/comms_models.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace quorvex {

// One lead of the power dialer: `name` is shown, `number` is dialled. An immutable value.
class PowerDialEntry {
    Q_GADGET
    QML_VALUE_TYPE(powerDialEntry)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString number MEMBER number CONSTANT)

public:
    QString name;
    QString number;

    bool operator==(const PowerDialEntry&) const = default;
};

// Placing calls, the CRM caller lookup and the power dialer.
struct DiallingState {
    std::optional<CrmCallerProfile> crmCallerProfile;
    // Counts the calls that rang or were placed: a look-up that a newer call overtook does
    // not put its caller's profile on that call.
    quint64 crmCallRound = 0;
    QList<PowerDialEntry> powerDialTargets;
    int powerDialIndex = 0;

    void endSession()
    {
        crmCallerProfile.reset();
        powerDialTargets.clear();
        powerDialIndex = 0;
    }
};

} // namespace quorvex
