/*
 * Ends booting on a timer and stores the selected tab.
 */
#include "stand_in_controller.h"

#include "config/timing.h"

#include <QTimer>

namespace quorvex {

void StandInController::initialize()
{
    // With this as context, the callback is dropped if the controller is destroyed first.
    QTimer::singleShot(Timing::of(Delay::SplashMinimum), this, [this] {
        m_booting = false;
        Q_EMIT changed();
    });
}

void StandInController::setSelectedTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

} // namespace quorvex
