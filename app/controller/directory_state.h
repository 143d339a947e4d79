#pragma once

namespace quorvex {

// Directory and own call features: do-not-disturb, call waiting, the forwards and the favourites join with this area.
struct DirectoryState {
    void endSession() {}
};

} // namespace quorvex
