// Placing calls, the CRM caller lookup and the power dialer.

#include "controller/api_service.h"

namespace quorvex {} // namespace quorvex
