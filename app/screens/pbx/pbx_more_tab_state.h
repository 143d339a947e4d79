#pragma once

// The More page's state (UI thread): whether the viewer is the super administrator, who
// gets the system rows of the whole platform, and the web dashboard's opening.

#include "screens/screen_state.h"

#include <QtQmlIntegration>

namespace quorvex {

class PbxMoreTabState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isSuperAdmin READ isSuperAdmin NOTIFY changed)

public:
    explicit PbxMoreTabState(QObject* parent = nullptr);

    bool isSuperAdmin() const;

    // The service's web application in the system browser; the outcome is not shown.
    Q_INVOKABLE void openWebDashboard();
};

} // namespace quorvex
