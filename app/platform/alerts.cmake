# Local notifications and the looping call tones, with the tone assets.
target_sources(App PRIVATE
  platform/local_notifications.h
  platform/alert_tone_player.h platform/sound_effect_tone_player.cpp
)
if(APPLE)
  # The macOS notification layer joins here.
else()
  target_sources(App PRIVATE platform/freedesktop_notifications.h platform/freedesktop_notifications.cpp)
endif()

# Made by scripts/make-tones; reached as "qrc:/sounds/...".
qt_add_resources(App "quorvex_sounds"
  PREFIX "/"
  BASE ${CMAKE_CURRENT_LIST_DIR}/..
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/../sounds/quorvex_ring.wav
    ${CMAKE_CURRENT_LIST_DIR}/../sounds/quorvex_ringback.wav
)
