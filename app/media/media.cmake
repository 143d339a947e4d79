# WebRTC media over GStreamer webrtcbin.
pkg_check_modules(QUORVEX_GST REQUIRED IMPORTED_TARGET GLOBAL
  gstreamer-1.0 gstreamer-webrtc-1.0 gstreamer-sdp-1.0 gstreamer-app-1.0 gstreamer-video-1.0)

target_sources(App PRIVATE
  media/gst_ptr.h
  media/media_types.h
  media/media_runtime.h media/media_runtime.cpp
  media/media_sdp.h media/media_sdp.cpp
  media/media_devices.h media/media_devices.cpp
  media/media_factory.h media/media_factory.cpp
  media/media_stream.h media/media_stream.cpp
  media/media_session.h media/media_session.cpp
  media/video_renderer.h media/video_renderer.cpp
)
target_link_libraries(App PRIVATE PkgConfig::QUORVEX_GST)
# webrtcbin's library is marked unstable API; we pin its 1.22 behaviour in tests.
target_compile_definitions(App PUBLIC GST_USE_UNSTABLE_API)
