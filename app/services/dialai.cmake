target_sources(App PRIVATE
  services/deep_links.h services/deep_links.cpp
  services/directory.h services/directory.cpp
)
