target_sources(App PRIVATE models/softphone_models.h models/softphone_models.cpp)
