/*
 * Turns the boot and sign-in flags into a phase name, and tells which locale codes read right to
 * left.
 */
#include "main/root_phase.h"

namespace quorvex {

QString RootPhase::phaseOf(bool booting, bool hasUser)
{
    if (booting)
        return QStringLiteral("starting");
    if (!hasUser)
        return QStringLiteral("signedOut");
    return QStringLiteral("workspace");
}

bool RootPhase::isRightToLeft(const QString& localeCode)
{
    // Matches the bare code exactly, so "ar" gives true but "ar_EG" gives false.
    return localeCode == QLatin1String("ur") || localeCode == QLatin1String("ar");
}

} // namespace quorvex
