target_sources(App PRIVATE models/call_quality_sample.h models/call_quality_sample.cpp)
