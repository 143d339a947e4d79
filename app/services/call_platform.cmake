# Call quality, the VoIP-push bridge and call-screen coordinator, call alerts and permissions.
target_sources(App PRIVATE
  services/call_quality_monitor.h services/call_quality_monitor.cpp
  services/voip_push_service.h services/voip_push_service.cpp
  services/native_call_coordinator.h services/native_call_coordinator.cpp
  services/call_alert_service.h services/call_alert_service.cpp
  services/call_permissions.h services/call_permissions.cpp
)
