#pragma once

// The signed-in frame's state until the workspace shell lands (UI thread): who is signed
// in, and sign-out.

#include "screens/screen_state.h"

#include <QString>

namespace quorvex {

class WorkspaceFramePlaceholderState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString tenantName READ tenantName NOTIFY changed)

public:
    explicit WorkspaceFramePlaceholderState(QObject* parent = nullptr);

    QString userName() const;
    QString tenantName() const;

    Q_INVOKABLE void signOut();
};

} // namespace quorvex
