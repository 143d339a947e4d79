target_sources(App PRIVATE
  config/app_config.h config/app_config.cpp
  config/timing.h config/timing.cpp
  config/once_latch.h
)
