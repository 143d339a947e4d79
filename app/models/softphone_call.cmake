target_sources(App PRIVATE models/softphone_call.h models/softphone_call.cpp)
