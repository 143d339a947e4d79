#pragma once

#include <QString>

#include <optional>

namespace quorvex {

enum class ThemeMode { System, Light, Dark };

// Start-up, navigation, look and the one-shot action notice.
struct StartupState {
    bool booting = true;
    std::optional<QString> startupStage;
    int selectedTab = 0;
    ThemeMode themeMode = ThemeMode::System;
    QString appLocale = QStringLiteral("en");
    std::optional<QString> lastActionError;

    void endSession() { selectedTab = 0; }
};

} // namespace quorvex
