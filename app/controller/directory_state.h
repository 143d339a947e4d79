#pragma once

#include "services/directory.h"

#include <QList>
#include <QString>

namespace quorvex {

// The own extension's call features as the controller shows them.
struct OwnCallFeatures {
    bool dndEnabled = false;
    bool callWaiting = true;
    QString forwardTo;
    QString forwardBusy;
    QString forwardNoAnswer;

    bool operator==(const OwnCallFeatures&) const = default;
};

// The own call features and the user's favourites.
struct DirectoryState {
    OwnCallFeatures features;
    // In the order they were added.
    QList<DirectoryEntry> favourites;

    void endSession()
    {
        features = OwnCallFeatures();
        favourites.clear();
    }
};

} // namespace quorvex
