/*
 * Carries a theme to QML as a plain value and exposes the choice of theme as an observable
 * singleton. The value type has no logic of its own: static functions fill it and QML reads its
 * fields. The singleton keeps the mode and the desktop's appearance, and derives the dark flag,
 * the theme and the palette from them on each read, with no cached copy to keep in step. Bindings
 * on these derived values refresh through one shared signal, so code that adds a new input must
 * emit it.
 */
#pragma once

// The light and dark themes, and the one theme in force for a QML engine. The root hands
// the controller's theme mode in; "system" follows the desktop's appearance.

#include "theme/pbx_palette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

namespace quorvex {

class DesktopAppearance;

// One complete theme: the colour scheme and the component styles built on it.
class ThemeData {
    // A gadget has no signals, so the properties are constant and a new theme arrives as a whole
    // new value through `current`.
    Q_GADGET
    QML_VALUE_TYPE(themeData)
    Q_PROPERTY(bool isDark MEMBER isDark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(QColor navBackground MEMBER navBackground CONSTANT)
    Q_PROPERTY(QColor navIndicator MEMBER navIndicator CONSTANT)
    Q_PROPERTY(QColor navSelected MEMBER navSelected CONSTANT)
    Q_PROPERTY(QColor navUnselected MEMBER navUnselected CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder CONSTANT)
    Q_PROPERTY(QColor fieldFocusBorder MEMBER fieldFocusBorder CONSTANT)
    Q_PROPERTY(qreal fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(QColor sheetBackground MEMBER sheetBackground CONSTANT)
    Q_PROPERTY(qreal sheetRadius MEMBER sheetRadius CONSTANT)
    // Added by the polish step.
    Q_PROPERTY(qreal buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(qreal buttonMinHeight MEMBER buttonMinHeight CONSTANT)
    Q_PROPERTY(qreal textButtonMinHeight MEMBER textButtonMinHeight CONSTANT)
    Q_PROPERTY(QColor outlinedBorder MEMBER outlinedBorder CONSTANT)
    Q_PROPERTY(QColor snackBackground MEMBER snackBackground CONSTANT)
    Q_PROPERTY(QColor snackText MEMBER snackText CONSTANT)
    Q_PROPERTY(QColor snackAction MEMBER snackAction CONSTANT)
    Q_PROPERTY(qreal snackRadius MEMBER snackRadius CONSTANT)
    Q_PROPERTY(QColor dialogBackground MEMBER dialogBackground CONSTANT)
    Q_PROPERTY(qreal dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(qreal listTileRadius MEMBER listTileRadius CONSTANT)
    Q_PROPERTY(QColor listTileIcon MEMBER listTileIcon CONSTANT)
    Q_PROPERTY(QColor railBackground MEMBER railBackground CONSTANT)
    Q_PROPERTY(QColor railSelected MEMBER railSelected CONSTANT)
    Q_PROPERTY(QColor railUnselected MEMBER railUnselected CONSTANT)
    Q_PROPERTY(QColor railIndicator MEMBER railIndicator CONSTANT)
    Q_PROPERTY(QColor progress MEMBER progress CONSTANT)
    Q_PROPERTY(QColor tooltipBackground MEMBER tooltipBackground CONSTANT)
    Q_PROPERTY(QColor tooltipText MEMBER tooltipText CONSTANT)
    Q_PROPERTY(qreal tooltipRadius MEMBER tooltipRadius CONSTANT)
    Q_PROPERTY(int tooltipDelay MEMBER tooltipDelay CONSTANT)
    Q_PROPERTY(bool polished MEMBER polished CONSTANT)

public:
    bool isDark = false;
    // A default-built theme holds invalid colours here; lightTheme() and darkTheme() set each one
    // of them.
    QColor primary, onPrimary, secondary, onSecondary, tertiary, error, onError, surface, onSurface, outline;
    QColor pageBackground, divider, appBarBackground, appBarForeground;
    QColor cardColor, cardBorder;
    // Neither theme overrides this, nor `fieldRadius` or `sheetRadius`, so the default is the
    // value in force for both.
    qreal cardRadius = 16;
    QColor navBackground, navIndicator, navSelected, navUnselected;
    QColor fieldFill, fieldBorder, fieldFocusBorder;
    qreal fieldRadius = 12;
    QColor sheetBackground;
    qreal sheetRadius = 24;

    // From here to `polished` the fields stay invalid, zero or false until _polish() fills them; a
    // zero size marks a theme that skipped that step.
    qreal buttonRadius = 0, buttonMinHeight = 0, textButtonMinHeight = 0;
    QColor outlinedBorder, snackBackground, snackText, snackAction;
    qreal snackRadius = 0;
    QColor dialogBackground;
    qreal dialogRadius = 0, listTileRadius = 0;
    QColor listTileIcon, railBackground, railSelected, railUnselected, railIndicator, progress;
    QColor tooltipBackground, tooltipText;
    qreal tooltipRadius = 0;
    int tooltipDelay = 0;
    bool polished = false;

    // Compares every field, `polished` included, so a bare theme never equals a finished one; a
    // new field joins the comparison by itself, provided its type has ==.
    bool operator==(const ThemeData&) const = default;
};

// The theme in force for one QML engine, as a singleton.
class QuorvexTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "system", "light" or "dark"; anything else counts as "system".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(quorvex::ThemeData current READ current NOTIFY changed)
    Q_PROPERTY(quorvex::PbxPalette palette READ palette NOTIFY changed)
    Q_PROPERTY(quorvex::ThemeData lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(quorvex::ThemeData darkTheme READ darkTheme CONSTANT)
    // The theme cross-fade when the mode changes.
    Q_PROPERTY(int changeDuration READ changeDuration CONSTANT)

public:
    // Follows `appearance` (this platform's when none is given; owned either way).
    explicit QuorvexTheme(QObject* parent = nullptr, DesktopAppearance* appearance = nullptr);
    // Both engines are ignored; the object has no parent and follows the platform's own
    // appearance.
    static QuorvexTheme* create(QQmlEngine*, QJSEngine*);

    static ThemeData lightTheme();
    static ThemeData darkTheme();
    // Reads no object state, so a caller can test a mode without a theme object: with a dark
    // desktop, "light" gives false and "system" gives true.
    static bool isDarkFor(const QString& mode, bool systemDark);

    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    bool systemDark() const;
    bool isDark() const { return isDarkFor(m_mode, systemDark()); }
    // Builds the whole theme on each read, so it is worth keeping the result when several fields
    // are needed in C++.
    ThemeData current() const { return isDark() ? darkTheme() : lightTheme(); }
    // Uses the same test as `current`, so theme and palette agree on brightness.
    PbxPalette palette() const { return PbxPalette::of(isDark()); }
    int changeDuration() const { return 200; }

    // The palette of the theme in force where `item` stands (one theme per window here).
    Q_INVOKABLE quorvex::PbxPalette of(QObject* item = nullptr) const;

Q_SIGNALS:
    // Covers mode, desktop, theme and palette at once, so a receiver can't tell from it which one
    // changed.
    void changed();

private:
    static ThemeData _polish(ThemeData base);

    // The desktop decides until setMode() picks a fixed mode.
    QString m_mode = QStringLiteral("system");
    // Goes null by itself if the appearance is deleted elsewhere; systemDark() then answers false,
    // which gives the light theme unless the mode is "dark".
    QPointer<DesktopAppearance> m_appearance;
};

} // namespace quorvex
