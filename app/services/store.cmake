target_sources(App PRIVATE
  services/preferences.h services/preferences.cpp
  services/secure_store.h services/secure_store.cpp
)
