/*
 * Gives QML each delay as a read-only number, looked up by its `Delay` key on every call with
 * nothing stored here.
 */
#pragma once

// The named delays that screens use, read from the timing table when a screen reads them
// (tests shorten them before they build the screen).

#include "config/timing.h"

#include <QObject>
#include <QtQmlIntegration>

namespace quorvex {

// The properties have no change signal, so a binding keeps the number it read even if the table
// changes later.
class UiTiming : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int copyConfirmation READ copyConfirmation CONSTANT)
    Q_PROPERTY(int floatingNotice READ floatingNotice CONSTANT)
    Q_PROPERTY(int splashPulse READ splashPulse CONSTANT)
    Q_PROPERTY(int splashIntro READ splashIntro CONSTANT)
    Q_PROPERTY(int splashProgress READ splashProgress CONSTANT)
    Q_PROPERTY(int rootCrossFade READ rootCrossFade CONSTANT)
    Q_PROPERTY(int pageCrossFade READ pageCrossFade CONSTANT)
    Q_PROPERTY(int sheetRise READ sheetRise CONSTANT)
    Q_PROPERTY(int sheetFall READ sheetFall CONSTANT)
    Q_PROPERTY(int sheetSettle READ sheetSettle CONSTANT)

public:
    using QObject::QObject;
    // Static like the other getters, so C++ can ask for a delay without an object.
    static int copyConfirmation() { return Timing::ms(Delay::CopyConfirmation); }
    static int floatingNotice() { return Timing::ms(Delay::FloatingNotice); }
    static int splashPulse() { return Timing::ms(Delay::SplashPulse); }
    // The key differs from the method's name: a change to `SplashShimmer` in the table is what
    // alters the intro.
    static int splashIntro() { return Timing::ms(Delay::SplashShimmer); }
    static int splashProgress() { return Timing::ms(Delay::SplashProgress); }
    static int rootCrossFade() { return Timing::ms(Delay::RootCrossFade); }
    static int pageCrossFade() { return Timing::ms(Delay::PageCrossFade); }
    static int sheetRise() { return Timing::ms(Delay::SheetRise); }
    static int sheetFall() { return Timing::ms(Delay::SheetFall); }
    static int sheetSettle() { return Timing::ms(Delay::SheetSettle); }
};

} // namespace quorvex
