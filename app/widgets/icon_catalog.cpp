#include "widgets/icon_catalog.h"

#include <utility>

namespace quorvex {

namespace {

// Sorted by name.
constexpr std::pair<const char*, const char*> kIcons[] = {
    {"backspace", "M21 5H8l-6 7 6 7h13zM11 9l6 6M17 9l-6 6"},
    {"bolt", "M13 2L4 14h7l-1 8 9-12h-7z"},
    {"business", "M4 21V5h9v16M13 9h7v12M2 21h20M7 9h3M7 13h3M7 17h3M16 13h1M16 17h1"},
    {"call_made", "M6 18L18 6M9 6h9v9"},
    {"call_missed", "M4 8l8 8 8-8M15 8h5v5"},
    {"call_received", "M18 6L6 18M6 9v9h9"},
    {"chat", "M4 5h16v11H9l-5 4z"},
    {"check", "M5 12.5L10 17.5L19 7"},
    {"check_circle", "M12 3a9 9 0 1 0 0.01 0zM8 12.5l3 3 5-6"},
    {"chevron_right", "M9 6L15 12L9 18"},
    {"close", "M6 6L18 18M18 6L6 18"},
    {"contacts", "M12 4a4 4 0 1 0 0.01 0zM4 21a8 8 0 0 1 16 0M20 4v5M22.5 6.5h-5"},
    {"copy", "M9 9h10v11H9zM5 15V4h10"},
    {"dark_mode", "M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z"},
    {"delete", "M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3"},
    {"dialpad", "M6 5h0.01M12 5h0.01M18 5h0.01M6 10h0.01M12 10h0.01M18 10h0.01M6 15h0.01M12 15h0.01M18 15h0.01M12 20h0.01"},
    {"error_outline", "M12 3a9 9 0 1 0 0.01 0zM12 7.5v6M12 16.5h0.01"},
    {"expand_more", "M6 9l6 6 6-6"},
    {"eye", "M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12zM12 9a3 3 0 1 0 0.01 0z"},
    {"eye_off", "M3 3l18 18M10.6 6.1A10 10 0 0 1 12 6c6.5 0 10 6 10 6a17 17 0 0 1-3 3.6M6.6 6.6A17 17 0 0 0 2 12s3.5 6 10 6a10 10 0 0 0 4.4-1M9.9 9.9a3 3 0 0 0 4.2 4.2"},
    {"face", "M12 3a9 9 0 1 0 0.01 0zM9 10h0.01M15 10h0.01M8.5 15a4 4 0 0 0 7 0"},
    {"fingerprint", "M4 9a9 9 0 0 1 16 0M6 13a6 6 0 0 1 12 0v2M9 14a3 3 0 0 1 6 0v4M12 14v6"},
    {"forward_to_inbox", "M3 6h18v8M3 6v12h10M3 6l9 7 9-7M16 18h6M19 15l3 3-3 3"},
    {"info", "M12 3a9 9 0 1 0 0.01 0zM12 11v6M12 7.5h0.01"},
    {"light_mode", "M12 8a4 4 0 1 0 0.01 0zM12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"},
    {"lock", "M6 11h12v9H6zM8 11V8a4 4 0 0 1 8 0v3"},
    {"person", "M12 4a4 4 0 1 0 0.01 0zM4 21a8 8 0 0 1 16 0"},
    {"person_add", "M10 4a4 4 0 1 0 0.01 0zM2 21a8 8 0 0 1 16 0M19 8v6M16 11h6"},
    {"phone", "M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2"},
    {"psychology", "M15 20v-3h2a2 2 0 0 0 2-2v-3l1.5-1-1.5-1a7 7 0 1 0-11 6v4M10 9a2 2 0 1 1 2 2"},
    {"public", "M12 3a9 9 0 1 0 0.01 0zM3 12h18M12 3c3 3.5 3 14.5 0 18M12 3c-3 3.5-3 14.5 0 18"},
    {"qr_code_scanner", "M3 8V3h5M16 3h5v5M21 16v5h-5M8 21H3v-5M7 7h4v4H7zM13 13h4v4h-4zM13 7h4M7 13v4"},
    {"refresh", "M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5"},
    {"robot", "M5 9h14v10H5zM12 5v4M9 13h0.01M15 13h0.01M9 16h6"},
    {"save", "M5 4h11l3 3v13H5zM8 4v5h7V4M8 20v-6h8v6"},
    {"search", "M10.5 4a6.5 6.5 0 1 0 0.01 0zM15.5 15.5L21 21"},
    {"sparkle", "M12 3l2 6 6 2-6 2-2 6-2-6-6-2 6-2zM19 3v4M17 5h4"},
    {"star", "M12 3l2.8 5.8 6.2.9-4.5 4.4 1 6.2L12 17.4 6.5 20.3l1-6.2L3 9.7l6.2-.9z"},
    {"sync", "M4 9h14l-3-3M20 15H6l3 3"},
    {"videocam", "M3 7h12v10H3zM15 11l6-4v10l-6-4"},
    {"voicemail", "M6.5 9a3.5 3.5 0 1 0 0.01 0zM17.5 9a3.5 3.5 0 1 0 0.01 0zM6.5 16h11"},
};

} // namespace

QString IconCatalog::path(const QString& name)
{
    for (const auto& [key, data] : kIcons)
        if (name == QLatin1String(key))
            return QString::fromLatin1(data);
    return {};
}

QStringList IconCatalog::names()
{
    QStringList out;
    out.reserve(int(std::size(kIcons)));
    for (const auto& entry : kIcons)
        out << QString::fromLatin1(entry.first);
    return out;
}

} // namespace quorvex
