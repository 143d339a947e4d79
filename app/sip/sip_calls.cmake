target_sources(App PRIVATE
  sip/sip_call_media.h
  sip/sip_call.h sip/sip_call.cpp
)
