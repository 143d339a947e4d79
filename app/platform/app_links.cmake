# Application links: command line, single running instance, macOS open-URL event.
target_sources(App PRIVATE platform/app_links.h platform/app_links.cpp)
