/*
 * Maps icon names to SVG path strings held in a constant table. path looks up one name and names
 * lists them all from the same table, so whatever names returns can be passed to path. Neither
 * changes anything, so calls can come in any order. An outline is only text: pen width, colour and
 * the choice between stroke and fill belong to whoever draws it. That choice matters, since many
 * outlines are open lines: "check" runs (5, 12.5), (10, 17.5), (19, 7), a tick when stroked but a
 * thin triangle when filled.
 */
#include "widgets/icon_catalog.h"

#include <utility>

namespace quorvex {

namespace {

// Sorted by name.
constexpr std::pair<const char*, const char*> kIcons[] = {
    {"attach_file", "M16.5 6.5v10a4.5 4.5 0 0 1-9 0V5a3 3 0 0 1 6 0v10.5a1.5 1.5 0 0 1-3 0V6.5"},
    {"auto_graph", "M4 19h16M6 15l4-5 3 3 5-7"},
    {"backspace", "M21 5H8l-6 7 6 7h13zM11 9l6 6M17 9l-6 6"},
    {"badge", "M4 7h16v13H4zM9 7V4h6v3M9 12a2 2 0 1 0 0.01 0zM6.5 18a3 3 0 0 1 5 0M14 12h4M14 15h3"},
    {"bluetooth", "M7 7l10 10-5 4V3l5 4L7 17"},
    {"bolt", "M13 2L4 14h7l-1 8 9-12h-7z"},
    {"business", "M4 21V5h9v16M13 9h7v12M2 21h20M7 9h3M7 13h3M7 17h3M16 13h1M16 17h1"},
    {"call_end", "M3 14.5c5-5 13-5 18 0l-2.5 2.5-3-1.5v-2.5a10 10 0 0 0-7 0v2.5l-3 1.5z"},
    {"call_made", "M6 18L18 6M9 6h9v9"},
    {"call_missed", "M4 8l8 8 8-8M15 8h5v5"},
    {"call_received", "M18 6L6 18M6 9v9h9"},
    {"cameraswitch", "M4 8h3l2-3h6l2 3h3v11H4zM9 12.5a3 3 0 0 1 5.2-1.8M15 13.5a3 3 0 0 1-5.2 1.8M14.5 8.5v2.2h-2.2M9.5 17.5v-2.2h2.2"},
    {"chat", "M4 5h16v11H9l-5 4zM8 9h8M8 12h5"},
    {"check", "M5 12.5L10 17.5L19 7"},
    {"check_circle", "M12 3a9 9 0 1 0 0.01 0zM8 12.5l3 3 5-6"},
    {"chevron_left", "M15 6L9 12L15 18"},
    {"chevron_right", "M9 6L15 12L9 18"},
    {"circle", "M12 4a8 8 0 1 0 0.01 0z"},
    {"close", "M6 6L18 18M18 6L6 18"},
    {"cloud_upload", "M7 18a4.5 4.5 0 0 1-.5-9A6 6 0 0 1 18 10a4 4 0 0 1 0 8M12 12v8M9 15l3-3 3 3"},
    {"contacts", "M12 4a4 4 0 1 0 0.01 0zM4 21a8 8 0 0 1 16 0M20 4v5M22.5 6.5h-5"},
    {"copy", "M9 9h10v11H9zM5 15V4h10"},
    {"dark_mode", "M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z"},
    {"dashboard", "M4 4h7v9H4zM13 4h7v5h-7zM13 11h7v9h-7zM4 15h7v5H4z"},
    {"dashboard_filled", "M4 4h6.5v8.5H4zM13.5 4H20v4.5h-6.5zM13.5 11.5H20V20h-6.5zM4 15.5h6.5V20H4z"},
    {"delete", "M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3"},
    {"description", "M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 16h6"},
    {"devices", "M3 5h13v9H3zM1 17h17M18 9h5v11h-5zM20.5 17h0.01"},
    {"dialpad", "M6 4a1 1 0 1 0 0.01 0zM12 4a1 1 0 1 0 0.01 0zM18 4a1 1 0 1 0 0.01 0zM6 9a1 1 0 1 0 0.01 0zM12 9a1 1 0 1 0 0.01 0zM18 9a1 1 0 1 0 0.01 0zM6 14a1 1 0 1 0 0.01 0zM12 14a1 1 0 1 0 0.01 0zM18 14a1 1 0 1 0 0.01 0zM12 19a1 1 0 1 0 0.01 0z"},
    {"dialpad_filled", "M6 3.5a1.5 1.5 0 1 0 0.01 0zM12 3.5a1.5 1.5 0 1 0 0.01 0zM18 3.5a1.5 1.5 0 1 0 0.01 0zM6 8.5a1.5 1.5 0 1 0 0.01 0zM12 8.5a1.5 1.5 0 1 0 0.01 0zM18 8.5a1.5 1.5 0 1 0 0.01 0zM6 13.5a1.5 1.5 0 1 0 0.01 0zM12 13.5a1.5 1.5 0 1 0 0.01 0zM18 13.5a1.5 1.5 0 1 0 0.01 0zM12 18.5a1.5 1.5 0 1 0 0.01 0z"},
    {"do_not_disturb", "M12 3a9 9 0 1 0 0.01 0zM7.5 12h9"},
    {"done_all", "M2 12.5l4.5 4.5L15 7.5M10.5 16l1 1L22 6.5M7 12.5l3 3"},
    {"edit", "M4 20h4L19 9l-4-4L4 16zM13 7l4 4"},
    {"error_outline", "M12 3a9 9 0 1 0 0.01 0zM12 7.5v6M12 16.5h0.01"},
    {"expand_less", "M6 15L12 9L18 15"},
    {"expand_more", "M6 9L12 15L18 9"},
    {"eye", "M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12zM12 9a3 3 0 1 0 0.01 0z"},
    {"eye_off", "M3 3l18 18M10.6 6.1A10 10 0 0 1 12 6c6.5 0 10 6 10 6a17 17 0 0 1-3 3.6M6.6 6.6A17 17 0 0 0 2 12s3.5 6 10 6a10 10 0 0 0 4.4-1M9.9 9.9a3 3 0 0 0 4.2 4.2"},
    {"face", "M12 3a9 9 0 1 0 0.01 0zM9 10h0.01M15 10h0.01M8.5 15a4 4 0 0 0 7 0"},
    {"fingerprint", "M4 9a9 9 0 0 1 16 0M6 13a6 6 0 0 1 12 0v2M9 14a3 3 0 0 1 6 0v4M12 14v6"},
    {"forum", "M3 4h13v9H8l-5 4zM8 16v1h9l4 3V8h-3"},
    {"forward_to_inbox", "M3 6h18v8M3 6v12h10M3 6l9 7 9-7M16 18h6M19 15l3 3-3 3"},
    {"graphic_eq", "M4 10v4M8 6v12M12 3v18M16 7v10M20 10v4"},
    {"group", "M9 6a3 3 0 1 0 0.01 0zM3 20a6 6 0 0 1 12 0M17 8a2.5 2.5 0 1 0 0.01 0zM16 14.2a5 5 0 0 1 6 4.8"},
    {"group_add", "M8 6a3 3 0 1 0 0.01 0zM2 20a6 6 0 0 1 12 0M19 8v6M16 11h6"},
    {"groups", "M9 5a3.5 3.5 0 1 0 .01 0zM2 20a7 7 0 0 1 14 0M16 4.5a3 3 0 1 1 0 6M18 14a6 6 0 0 1 4 6"},
    {"headset", "M4 15v-3a8 8 0 0 1 16 0v3M4 14h3v6H4zM17 14h3v6h-3z"},
    {"headset_agent", "M5 13v-2a7 7 0 0 1 14 0v2M4 12h3v5H4zM17 12h3v5h-3zM18.5 17v1a3 3 0 0 1-3 3H12"},
    {"help", "M12 3a9 9 0 1 0 0.01 0zM9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.6.3-1 .9-1 1.6v.6M12 17h0.01"},
    {"history", "M4 12a8 8 0 1 0 2.4-5.7M4 4v4h4M12 8v4.5l3 2"},
    {"hub", "M12 9a3 3 0 1 0 0.01 0zM5 3a2 2 0 1 0 0.01 0zM19 3a2 2 0 1 0 0.01 0zM12 17a2 2 0 1 0 0.01 0zM6.4 6.4l3.5 3.5M17.6 6.4l-3.5 3.5M12 15v2"},
    {"hub_filled", "M12 9a3 3 0 1 0 0.01 0zM5 3a2 2 0 1 0 0.01 0zM19 3a2 2 0 1 0 0.01 0zM12 17a2 2 0 1 0 0.01 0zM6.4 6.4l3.5 3.5M17.6 6.4l-3.5 3.5M12 15v2"},
    {"info", "M12 3a9 9 0 1 0 0.01 0zM12 11v6M12 7.5h0.01"},
    {"insights", "M3 19l6-6 4 4 8-9M17 8h4v4M18 3l.7 1.3L20 5l-1.3.7L18 7l-.7-1.3L16 5l1.3-.7z"},
    {"inventory", "M3 7l9-4 9 4-9 4zM3 7v10l9 4 9-4V7M12 11v10"},
    {"key", "M8 10a4 4 0 1 0 0.01 0zM11.5 12H21M18 12v3M15 12v2"},
    {"laptop", "M5 5h14v10H5zM2 19h20"},
    {"library_music", "M4 4h14v14H4zM8 22h14V8M12 14V7l3 1M12 14a2 2 0 1 1-2-2 2 2 0 0 1 2 2"},
    {"light_mode", "M12 8a4 4 0 1 0 0.01 0zM12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"},
    {"local_parking", "M5 3h14v18H5zM10 17V7h3.2a3 3 0 0 1 0 6H10"},
    {"lock", "M6 11h12v9H6zM8 11V8a4 4 0 0 1 8 0v3"},
    {"lock_open", "M6 11h12v9H6zM8 11V8a4 4 0 0 1 7.5-2"},
    {"logout", "M14 4h5v16h-5M10 8l-4 4 4 4M6 12h10"},
    {"mic", "M9 5a3 3 0 0 1 6 0v6a3 3 0 0 1-6 0zM5 11a7 7 0 0 0 14 0M12 18v3"},
    {"mic_off", "M9 5a3 3 0 0 1 6 0v6a3 3 0 0 1-6 0zM5 11a7 7 0 0 0 14 0M12 18v3M4 4l16 16"},
    {"network_check", "M2 8.5a15 15 0 0 1 20 0M5 12a10 10 0 0 1 14 0M8.5 15.5a5 5 0 0 1 5.5-1M12 19.5h0.01M15 18l2 2 4-4"},
    {"note_add", "M6 3h8l5 5v13H6zM14 3v5h5M12.5 11v6M9.5 14h6"},
    {"notifications", "M6 17v-6a6 6 0 0 1 12 0v6l2 2H4zM10 21h4"},
    {"notifications_off", "M6 17v-6a6 6 0 0 1 9.5-4.9M18 10.5V17l2 2H8M10 21h4M3 3l18 18"},
    {"open_in_new", "M14 4h6v6M20 4l-9 9M18 14v6H4V6h6"},
    {"palette", "M12 3a9 9 0 1 0 0 18c1 0 1.5-.7 1.5-1.5 0-1-.8-1.4-.8-2.3 0-.9.7-1.4 1.6-1.4H17a4 4 0 0 0 4-4c0-4.8-4-8.8-9-8.8zM7.5 11h0.01M10 7h0.01M14.5 7h0.01M17 11h0.01"},
    {"password", "M3 7h18v10H3zM7 10v4M5.3 11l3.4 2M8.7 11l-3.4 2M12 10v4M10.3 11l3.4 2M13.7 11l-3.4 2M16 14h3"},
    {"pause", "M8 5v14M16 5v14"},
    {"person", "M12 4a4 4 0 1 0 0.01 0zM4 21a8 8 0 0 1 16 0"},
    {"person_add", "M10 4a4 4 0 1 0 0.01 0zM2 21a8 8 0 0 1 16 0M19 8v6M16 11h6"},
    {"person_filled", "M12 4a4 4 0 1 0 0.01 0zM4 21a8 8 0 0 1 16 0z"},
    {"person_remove", "M10 4a4 4 0 1 0 0.01 0zM2 21a8 8 0 0 1 14-5.3M16 18h6"},
    {"phone", "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2"},
    {"phone_callback", "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2zM20 3l-5 5M15 4v4h4"},
    {"phone_forwarded", "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2M15 3l3 3-3 3M14 6h7"},
    {"phone_locked", "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2M15 6h6v4.5h-6zM16.5 6V4.5a1.5 1.5 0 0 1 3 0V6"},
    {"phone_missed", "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2M14 3l3.5 3.5L21 3M18.5 3H21v2.5"},
    {"play", "M7 4l13 8-13 8z"},
    {"policy", "M12 3l7 3v5c0 5-3 8.5-7 10-4-1.5-7-5-7-10V6zM10.5 10a2 2 0 1 0 0.01 0zM12 12l2.5 2.5"},
    {"power", "M12 3v9M7 6.3a7.5 7.5 0 1 0 10 0"},
    {"psychology", "M15 20v-3h2a2 2 0 0 0 2-2v-3l1.5-1-1.5-1a7 7 0 1 0-11 6v4M10 9a2 2 0 1 1 2 2"},
    {"public", "M12 3a9 9 0 1 0 0.01 0zM3 12h18M12 3c3 3.5 3 14.5 0 18M12 3c-3 3.5-3 14.5 0 18"},
    {"qr_code", "M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h2v2h-2zM18 14h2M14 18h2M18 18h2v2M6.5 6.5h1v1h-1zM16.5 6.5h1v1h-1zM6.5 16.5h1v1h-1z"},
    {"qr_code_scanner", "M3 8V3h5M16 3h5v5M21 16v5h-5M8 21H3v-5M7 7h4v4H7zM13 13h4v4h-4zM13 7h4M7 13v4"},
    {"record", "M12 4a8 8 0 1 0 0.01 0zM12 10a2 2 0 1 0 0.01 0z"},
    {"record_filled", "M12 4a8 8 0 1 0 0.01 0z"},
    {"record_voice_over", "M9 5a4 4 0 1 0 0.01 0zM2 21a7 7 0 0 1 14 0M17 6a4 4 0 0 1 0 6M20 3.5a8 8 0 0 1 0 11"},
    {"refresh", "M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5"},
    {"reply", "M10 6L4 12l6 6M4 12h10a6 6 0 0 1 6 6v1"},
    {"ring_volume", "M5 9h3l2 4-2 1.5a9 9 0 0 0 4 4L13.5 16l4 2v3a1.5 1.5 0 0 1-1.5 1.5A13 13 0 0 1 3.5 10.5 1.5 1.5 0 0 1 5 9M12 3v3M6.5 4.5l1.5 2M17.5 4.5l-1.5 2"},
    {"robot", "M5 9h14v10H5zM12 5v4M9 13h0.01M15 13h0.01M9 16h6"},
    {"rocket", "M12 2.5c3 2.2 4.5 5.5 4 10.5l-2 3h-4l-2-3c-.5-5 1-8.3 4-10.5zM12 7.5a1.6 1.6 0 1 0 .01 0zM8.2 12.5L5 15.5l1 3.5 3-2M15.8 12.5l3.2 3-1 3.5-3-2M10.5 18.5L12 22l1.5-3.5"},
    {"save", "M5 4h11l3 3v13H5zM8 4v5h7V4M8 20v-6h8v6"},
    {"search", "M10.5 4a6.5 6.5 0 1 0 0.01 0zM15.5 15.5L21 21"},
    {"send", "M3 11l18-8-8 18-2-8zM11 13l10-10"},
    {"shield", "M12 3l7 3v5c0 5-3 8.5-7 10-4-1.5-7-5-7-10V6z"},
    {"shield_check", "M12 3l7 3v5c0 5-3 8.5-7 10-4-1.5-7-5-7-10V6zM9 12l2 2 4-4"},
    {"shield_off", "M12 3l7 3v5c0 5-3 8.5-7 10-4-1.5-7-5-7-10V6zM9 9l6 6M15 9l-6 6"},
    {"smartphone", "M7 2h10v20H7zM11 18h2"},
    {"sms", "M4 5h16v11H9l-5 4zM8 10.5h0.01M12 10.5h0.01M16 10.5h0.01"},
    {"sparkle", "M12 3l2 6 6 2-6 2-2 6-2-6-6-2 6-2zM19 3v4M17 5h4"},
    {"star", "M12 3l2.8 5.8 6.2.9-4.5 4.4 1 6.2L12 17.4 6.5 20.3l1-6.2L3 9.7l6.2-.9z"},
    {"swap", "M7 4L3 8l4 4M3 8h14M17 12l4 4-4 4M21 16H7"},
    {"sync", "M4 9h14l-3-3M20 15H6l3 3"},
    {"sync_off", "M4 9h14l-3-3M20 15H6l3 3M3 3l18 18"},
    {"timer", "M12 5a8 8 0 1 0 0.01 0zM12 9v4.5l3 2M9.5 2h5"},
    {"tune", "M4 6h9M17 6h3M15 4v4M4 12h3M11 12h9M9 10v4M4 18h11M19 18h1M17 16v4"},
    {"verified", "M12 2.5l2.4 1.8 3-.2.9 2.9 2.5 1.7-1 2.8 1 2.8-2.5 1.7-.9 2.9-3-.2L12 21.5l-2.4-1.8-3 .2-.9-2.9-2.5-1.7 1-2.8-1-2.8 2.5-1.7.9-2.9 3 .2zM8.5 12l2.5 2.5 4.5-5"},
    {"videocam", "M3 7h12v10H3zM15 11l6-4v10l-6-4"},
    {"videocam_off", "M3 7h12v10H3zM15 11l6-4v10l-6-4M2 3l19 19"},
    {"voicemail", "M6.5 9a3.5 3.5 0 1 0 0.01 0zM17.5 9a3.5 3.5 0 1 0 0.01 0zM6.5 16h11"},
    {"voicemail_filled", "M6.5 9a3.5 3.5 0 1 0 0.01 0zM17.5 9a3.5 3.5 0 1 0 0.01 0zM6.5 16h11"},
    {"volume_up", "M4 9h4l5-4v14l-5-4H4zM16 9a4 4 0 0 1 0 6M18.5 6.5a7.5 7.5 0 0 1 0 11"},
    {"warning", "M12 3L2 20h20zM12 9v5M12 17h0.01"},
    {"wifi_off", "M2 8.5a15 15 0 0 1 4.5-2.8M10 4.6A15 15 0 0 1 22 8.5M5 12a10 10 0 0 1 3.6-2.3M15.2 10.3A10 10 0 0 1 19 12M8.5 15.5a5 5 0 0 1 7 0M12 19.5h0.01M3 3l18 18"},
};

} // namespace

QString IconCatalog::path(const QString& name)
{
    // A plain scan from the top that stops at the first match, so if a name were entered twice the
    // later entry would never be reached. The lookup does not rely on the table's order: a
    // misplaced entry would still be found. The match is exact and case-sensitive: "pause" gives
    // "M8 5v14M16 5v14", while "Pause" or "pause " goes through the whole table and finds nothing.
    // A name near the end costs more comparisons than one near the start.
    for (const auto& [key, data] : kIcons)
        if (name == QLatin1String(key))
            return QString::fromLatin1(data);
    // An unknown or empty name ends here with an empty string and no warning. No entry has an
    // empty outline, so a caller can test the result with isEmpty to tell a name that is not in
    // the table from one that is.
    return {};
}

// Builds the list anew on each call, in table order, from "attach_file" to "wifi_off". That order
// goes by character code, where the underscore comes before the small letters, which is why
// "do_not_disturb" stands ahead of "done_all". A new entry shows up here and in path without any
// further registration. Names ending in "_filled" are entries of their own and are listed next to
// the plain ones; nothing here pairs the two, and "hub" and "hub_filled" even hold the same
// outline.
QStringList IconCatalog::names()
{
    QStringList out;
    // The count comes from the array's type, so it follows the table as entries are added or
    // removed. Reserving it up front lets the loop append without growing the list again.
    out.reserve(int(std::size(kIcons)));
    // Goes by reference and converts just the name; the outlines are not copied. Names and
    // outlines are plain ASCII, which the Latin-1 conversion here and in path keeps unchanged. A
    // new entry should stay within ASCII too: a letter stored as two UTF-8 bytes would come out as
    // two wrong characters.
    for (const auto& entry : kIcons)
        out << QString::fromLatin1(entry.first);
    // The caller gets a list of its own, so sorting or filtering it leaves the table and later
    // calls untouched.
    return out;
}

} // namespace quorvex
