// Placing calls, the CRM caller lookup and the power dialer. Nothing of this area has
// landed yet; its operations and state join here.

#include "controller/api_service.h"

namespace quorvex {} // namespace quorvex
