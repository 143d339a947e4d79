#pragma once

// The desktop's appearance settings that the theme follows (UI thread): whether it asks
// for dark colours and whether it asks apps to reduce motion. `create` gives this
// platform's implementation, chosen at build time (on Linux the desktop portal's
// settings); what a desktop does not say falls back to the palette's darkness and full
// motion.

#include <QObject>

#include <optional>

namespace quorvex {

class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    // This platform's, following the desktop's changes.
    static DesktopAppearance* create(QObject* parent = nullptr);

    // The desktop's preference, else a guess from the palette's window colour.
    bool darkColorScheme() const;
    // The desktop's wish, else full motion.
    bool reduceMotion() const;

    // What the desktop reported; nothing is no preference. Implementations report here.
    void setColorSchemePreference(std::optional<bool> dark);
    void setReduceMotionPreference(std::optional<bool> reduce);

    // Darkness guessed from the application palette (Qt 6.4 has no colour-scheme API).
    static bool paletteIsDark();

Q_SIGNALS:
    void colorSchemeChanged();
    void reduceMotionChanged();

private:
    std::optional<bool> m_dark;
    std::optional<bool> m_reduce;
};

} // namespace quorvex
