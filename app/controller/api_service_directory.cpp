// The directory, favourites, busy-lamp status and the own call features.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the directory area.
void QuorvexController::_loadFavourites() {}

// Fills in with the directory area: the hub load calls it after each new extension list.
void QuorvexController::_syncOwnExtensionFeatures() {}

} // namespace quorvex
