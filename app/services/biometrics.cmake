target_sources(App PRIVATE services/biometric_auth_service.h services/biometric_auth_service.cpp)
