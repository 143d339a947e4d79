target_sources(App PRIVATE
  models/ai_models.h models/ai_models.cpp
  models/advanced_ops_models.h models/advanced_ops_models.cpp
)
