target_sources(App PRIVATE
  services/api_service.h
  services/api_service_core.cpp
  services/api_service_startup.cpp
  services/api_service_session.cpp
  services/api_service_realtime.cpp
  services/api_service_security.cpp
  services/api_service_lock.cpp
  services/api_service_qml.cpp
  services/api_service_hooks.cpp
)
