#pragma once

// Whether the desktop asks for dark colours: the portal's "color-scheme" setting
// (Qt 6.4 has no API for it), else the application palette's window colour.

#include <QObject>
#include <QVariant>
#include <optional>

namespace quorvex {

class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(QObject* parent = nullptr);

    bool isDark() const;

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
    static std::optional<bool> decode(const QVariant& portalValue);
    // Darkness guessed from the platform palette (window colour lightness).
    static bool paletteIsDark();
    // Applies a value as the portal reported it.
    void applyPortalValue(const QVariant& portalValue);

Q_SIGNALS:
    void changed();

private:
    std::optional<bool> m_portal;
};

} // namespace quorvex
