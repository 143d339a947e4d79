target_sources(App PRIVATE
  services/http_types.h
  services/session_client.h services/session_client.cpp
  services/realtime_socket_io.h services/realtime_socket_io.cpp
  services/rest_path.h services/rest_path.cpp
)
