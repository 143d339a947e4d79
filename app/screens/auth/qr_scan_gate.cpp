/*
 * Empty or unreadable codes leave the latch open, so a later picture can still give the one
 * result.
 */
#include "screens/auth/qr_scan_gate.h"

namespace quorvex {

std::optional<QString> QrScanGate::onDetect(const QList<std::optional<QString>>& rawValues)
{
    if (m_handled)
        return std::nullopt;
    for (const auto& raw : rawValues) {
        if (raw && !raw->isEmpty()) {
            m_handled = true;
            return raw;
        }
    }
    return std::nullopt;
}

} // namespace quorvex
