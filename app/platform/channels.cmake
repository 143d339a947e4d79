# Platform channels with the standard binary codec, and the host's desktop channel handler.
target_sources(App PRIVATE
  platform/channel_value.h platform/channel_value.cpp
  platform/standard_codec.h platform/standard_codec.cpp
  platform/binary_messenger.h platform/binary_messenger.cpp
  platform/method_channel.h platform/method_channel.cpp
  platform/desktop_channel_handler.h platform/desktop_channel_handler.cpp
)
