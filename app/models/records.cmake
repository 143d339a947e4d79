# Records of the service's entities: administration, operations and billing, and
# voicemail, messaging, CRM, rates and recordings.
set(QUORVEX_CARRIER_HOST "sip.telnyx.com" CACHE STRING "Carrier SIP host a trunk record gets when the service names none")
target_compile_definitions(App PRIVATE QUORVEX_DEFAULT_CARRIER_HOST="${QUORVEX_CARRIER_HOST}")

target_sources(App PRIVATE
  models/record_readers.h models/record_readers.cpp
  models/pbx_models.h models/pbx_models.cpp
  models/ops_models.h models/ops_models.cpp
  models/comms_models.h models/comms_models.cpp
)
