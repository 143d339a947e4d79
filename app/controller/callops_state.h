#pragma once

#include <QString>

namespace quorvex {

// In-call operations: the audio output the user chose last. The call's own fields live on
// the calls area's `CallState`.
struct CallOpsState {
    QString audioOutputLabel = QStringLiteral("Default Output");

    // The chosen output outlives the session, as the device does.
    void endSession() {}
};

} // namespace quorvex
