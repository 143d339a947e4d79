target_sources(App PRIVATE platform/keychain.h platform/keychain_qt.cpp)
