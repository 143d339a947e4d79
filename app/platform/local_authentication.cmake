target_sources(App PRIVATE platform/local_authentication.h)
if(APPLE)
  # The macOS implementation joins here.
else()
  target_sources(App PRIVATE platform/local_authentication_linux.cpp)
endif()
