/*
 * Answers whether motion is reduced, from a pinned value if one was written and otherwise from the
 * desktop's setting.
 */
#include "theme/reduce_motion.h"

#include "platform/desktop_appearance.h"

namespace quorvex {

ReduceMotion::ReduceMotion(QObject* parent, DesktopAppearance* appearance)
    : QObject(parent)
    , m_appearance(appearance ? appearance : DesktopAppearance::create())
{
    m_appearance->setParent(this);
    connect(m_appearance, &DesktopAppearance::reduceMotionChanged, this, [this] {
        if (!m_pinned)
            Q_EMIT reducedChanged();
    });
}

ReduceMotion* ReduceMotion::create(QQmlEngine*, QJSEngine*) { return new ReduceMotion; }

bool ReduceMotion::reduced() const
{
    if (m_pinned)
        return *m_pinned;
    return m_appearance && m_appearance->reduceMotion();
}

void ReduceMotion::setReduced(bool reduced)
{
    // Read before pinning, since reduced() returns the pin afterwards; pinning the value already
    // in force then sends no signal.
    const bool before = this->reduced();
    m_pinned = reduced;
    if (before != reduced)
        Q_EMIT reducedChanged();
}

} // namespace quorvex
