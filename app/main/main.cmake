# The entry, the root with its phases and lock gate, the link listener and the host's
# window work.
target_sources(App PRIVATE
  main/controller_calls.h main/controller_calls.cpp
  main/deep_link_service.h main/deep_link_service.cpp
  main/lifecycle_forwarder.h main/lifecycle_forwarder.cpp
  main/root_phase.h main/root_phase.cpp
  main/app_entry.h main/app_entry.cpp
  main/controller_factory.cpp
)

qt_target_qml_sources(App QML_FILES
  main/QuorvexApp.qml
  main/AppLockGate.qml
  main/WorkspaceFramePlaceholder.qml
)
