# Themes, palette and tones, and the desktop settings they follow.
target_sources(App PRIVATE
  theme/pbx_palette.h theme/pbx_palette.cpp
  theme/app_theme.h theme/app_theme.cpp
  theme/portal_settings.h theme/portal_settings.cpp
  theme/system_color_scheme.h theme/system_color_scheme.cpp
  theme/reduce_motion.h theme/reduce_motion.cpp
  theme/ui_timing.h
)

qt_target_qml_sources(App QML_FILES
  theme/FilledButton.qml
  theme/OutlinedButton.qml
  theme/TextButton.qml
  theme/ThemedToolTip.qml
)
