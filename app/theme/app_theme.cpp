/*
 * Builds the two complete themes and decides which of them applies. Each theme starts as a list of
 * fixed colours and then passes through one shared step that derives the component styles, so both
 * end with the same fields filled. The theme object holds just a mode string and a pointer to the
 * desktop's appearance, and works out dark or light from these at every read. One signal tells QML
 * to read again after a mode change, or after a desktop change that the mode lets through.
 */
#include "theme/app_theme.h"

#include "platform/desktop_appearance.h"

namespace quorvex {

namespace {

// The top byte of `v` is ignored, so a six-digit value such as 0x2563EB comes out fully opaque.
QColor rgb(QRgb v) { return QColor::fromRgb(v); }
QColor alpha(QRgb v, qreal opacity)
{
    QColor c = QColor::fromRgb(v);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

ThemeData QuorvexTheme::lightTheme()
{
    ThemeData t;
    t.isDark = false;
    t.primary = rgb(0x2563EB);
    t.onPrimary = rgb(0xFFFFFF);
    t.secondary = rgb(0x0284C7);
    t.onSecondary = rgb(0xFFFFFF);
    t.tertiary = rgb(0x059669);
    t.error = rgb(0xDC2626);
    t.onError = rgb(0xFFFFFF);
    t.surface = rgb(0xFFFFFF);
    t.onSurface = rgb(0x0F172A);
    t.outline = rgb(0xE2E8F0);
    t.pageBackground = rgb(0xF8FAFC);
    t.divider = rgb(0xE2E8F0);
    t.appBarBackground = rgb(0xFFFFFF);
    t.appBarForeground = rgb(0x0F172A);
    t.cardColor = rgb(0xFFFFFF);
    t.cardBorder = rgb(0xE2E8F0);
    t.navBackground = rgb(0xFFFFFF);
    t.navIndicator = alpha(0x2563EB, 0.12);
    t.navSelected = rgb(0x2563EB);
    t.navUnselected = rgb(0x475569);
    t.fieldFill = rgb(0xF8FAFC);
    t.fieldBorder = rgb(0xE2E8F0);
    t.fieldFocusBorder = rgb(0x2563EB);
    t.sheetBackground = rgb(0xFFFFFF);
    return _polish(t);
}

ThemeData QuorvexTheme::darkTheme()
{
    ThemeData t;
    t.isDark = true;
    t.primary = rgb(0x3D84F6); // the palette's dark accent (4.5:1 on a dark card)
    t.onPrimary = rgb(0xFFFFFF);
    t.secondary = rgb(0x38BDF8);
    t.onSecondary = rgb(0x0F172A);
    t.tertiary = rgb(0x10B981);
    t.error = rgb(0xF87171);
    t.onError = rgb(0x000000);
    t.surface = rgb(0x151F32);
    t.onSurface = rgb(0xF8FAFC);
    t.outline = rgb(0x334155);
    t.pageBackground = rgb(0x0B1120);
    t.divider = rgb(0x334155);
    t.appBarBackground = rgb(0x151F32);
    t.appBarForeground = rgb(0xF8FAFC);
    t.cardColor = rgb(0x151F32);
    t.cardBorder = rgb(0x334155);
    t.navBackground = rgb(0x151F32);
    t.navIndicator = alpha(0x3D84F6, 0.20);
    t.navSelected = rgb(0x60A5FA);
    t.navUnselected = rgb(0xCBD5E1);
    t.fieldFill = rgb(0x0B1120);
    t.fieldBorder = rgb(0x334155);
    t.fieldFocusBorder = rgb(0x3D84F6);
    t.sheetBackground = rgb(0x151F32);
    return _polish(t);
}

// Works on its own copy and reads `isDark`, `surface` and `primary`, so a theme must set these
// before it is passed in.
ThemeData QuorvexTheme::_polish(ThemeData t)
{
    // Decided by the scheme's brightness of the theme given, not by the mode.
    const bool dark = t.isDark;
    const PbxPalette palette = PbxPalette::of(dark);
    t.buttonRadius = 14;
    t.buttonMinHeight = 48;
    t.textButtonMinHeight = 44;
    t.outlinedBorder = palette.border();
    t.snackBackground = rgb(dark ? 0xE2E8F0 : 0x0F172A);
    t.snackText = rgb(dark ? 0x0F172A : 0xFFFFFF);
    t.snackAction = rgb(dark ? 0x2563EB : 0x93C5FD);
    t.snackRadius = 14;
    t.dialogBackground = t.surface;
    t.dialogRadius = 22;
    t.listTileRadius = 14;
    t.listTileIcon = palette.textSecondary();
    t.railBackground = t.surface;
    t.railSelected = t.primary;
    t.railUnselected = palette.textSecondary();
    t.railIndicator = t.primary;
    // The colour has to be copied from `primary` first, as assigning it afterwards would bring
    // back full opacity; the result equals the `navIndicator` of the same theme.
    t.railIndicator.setAlphaF(dark ? 0.20f : 0.12f);
    t.progress = t.primary;
    t.tooltipBackground = rgb(dark ? 0xE2E8F0 : 0x0F172A);
    t.tooltipText = rgb(dark ? 0x0F172A : 0xFFFFFF);
    t.tooltipRadius = 8;
    t.tooltipDelay = 500;
    t.polished = true;
    return t;
}

QuorvexTheme::QuorvexTheme(QObject* parent, DesktopAppearance* appearance)
    : QObject(parent)
    , m_appearance(appearance ? appearance : DesktopAppearance::create())
{
    m_appearance->setParent(this);
    connect(m_appearance, &DesktopAppearance::colorSchemeChanged, this, [this] {
        // Testing for the two fixed names, not for "system", lets an unknown mode follow the
        // desktop here too, in step with isDarkFor().
        if (m_mode != QLatin1String("light") && m_mode != QLatin1String("dark"))
            Q_EMIT changed();
    });
}

QuorvexTheme* QuorvexTheme::create(QQmlEngine*, QJSEngine*) { return new QuorvexTheme; }

// The match is exact and case-sensitive: "Dark" with a light desktop gives false, because it falls
// through to `systemDark`.
bool QuorvexTheme::isDarkFor(const QString& mode, bool systemDark)
{
    if (mode == QLatin1String("dark"))
        return true;
    if (mode == QLatin1String("light"))
        return false;
    return systemDark;
}

void QuorvexTheme::setMode(const QString& mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Sent even when the colours stay the same, such as "system" to "dark" on a dark desktop,
    // since `mode` itself has changed.
    Q_EMIT changed();
}

bool QuorvexTheme::systemDark() const { return m_appearance && m_appearance->darkColorScheme(); }

PbxPalette QuorvexTheme::of(QObject*) const { return palette(); }

} // namespace quorvex
