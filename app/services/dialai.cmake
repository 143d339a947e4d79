target_sources(App PRIVATE
  services/deep_links.h services/deep_links.cpp
  services/directory.h services/directory.cpp
  services/service_request.h services/service_request.cpp
  services/ai_control_service.h services/ai_control_service.cpp
  services/advanced_ops_service.h services/advanced_ops_service.cpp
)
