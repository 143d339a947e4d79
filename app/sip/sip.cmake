target_sources(App PRIVATE
  sip/sip_message.h sip/sip_message.cpp
  sip/sip_parser.h sip/sip_parser.cpp
  sip/sip_digest.h sip/sip_digest.cpp
  sip/sip_transport.h sip/sip_transport.cpp
  sip/sip_transaction.h sip/sip_transaction.cpp
  sip/sip_dialog.h sip/sip_dialog.cpp
  sip/sip_registration.h sip/sip_registration.cpp
  sip/sip_ua_service.h
  sip/sip_user_agent.h sip/sip_user_agent.cpp
)
