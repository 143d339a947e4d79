// The directory, favourites, busy-lamp status and the own call features.

#include "controller/api_service.h"

namespace quorvex {

// Fills in with the directory area.
void QuorvexController::_loadFavourites() {}

} // namespace quorvex
