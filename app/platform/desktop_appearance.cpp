/*
 * Keeps the desktop's two optional preferences and answers with a fallback while one is unset. The
 * setters signal only when the effective answer changes.
 */
#include "platform/desktop_appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace quorvex {

DesktopAppearance::DesktopAppearance(QObject* parent)
    : QObject(parent)
{
}

bool DesktopAppearance::paletteIsDark()
{
    // Lightness runs from 0 to 255, so 128 splits it in half.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool DesktopAppearance::darkColorScheme() const { return m_dark.value_or(paletteIsDark()); }

bool DesktopAppearance::reduceMotion() const { return m_reduce.value_or(false); }

void DesktopAppearance::setColorSchemePreference(std::optional<bool> dark)
{
    // With a dark palette, going from no preference to dark emits nothing.
    const bool before = darkColorScheme();
    m_dark = dark;
    if (darkColorScheme() != before)
        Q_EMIT colorSchemeChanged();
}

void DesktopAppearance::setReduceMotionPreference(std::optional<bool> reduce)
{
    const bool before = reduceMotion();
    m_reduce = reduce;
    if (reduceMotion() != before)
        Q_EMIT reduceMotionChanged();
}

} // namespace quorvex
