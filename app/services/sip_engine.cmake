target_sources(App PRIVATE services/sip_engine.h services/sip_engine.cpp)
