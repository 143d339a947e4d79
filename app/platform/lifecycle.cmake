# The application's lifecycle states.
target_sources(App PRIVATE platform/app_lifecycle.h platform/app_lifecycle.cpp)
