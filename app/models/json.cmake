target_sources(App PRIVATE
  models/json.h models/json.cpp
  models/auth_models.h models/auth_models.cpp
)
