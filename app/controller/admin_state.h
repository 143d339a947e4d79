#pragma once

namespace quorvex {

// PBX administration: the eleven administration lists and the hub's loading flag join with this area.
struct AdminState {
    void endSession() {}
};

} // namespace quorvex
