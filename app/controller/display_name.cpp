#include "controller/display_name.h"

#include "models/shown_text.h"

namespace quorvex {

QString boundedDisplayName(const QString& name)
{
    // Enough is read for the name shown, whatever white space the rest would fold.
    const QString clean = shown_text::withoutControls(name, 4 * kMaxDisplayNameLength + 1);
    return cutWithEllipsis(clean.simplified(), kMaxDisplayNameLength);
}

QString cutWithEllipsis(const QString& text, qsizetype length) { return shown_text::cut(text, length, u"…"); }

} // namespace quorvex
