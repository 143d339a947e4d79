# The SIP calls' media over the WebRTC media sessions.
target_sources(App PRIVATE services/webrtc_call_media.h services/webrtc_call_media.cpp)
