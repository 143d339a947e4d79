#pragma once

// The camera scanner's detection rule: the first detection that carries a non-empty raw
// text is the result, and every later detection is ignored. The desktop build offers no
// camera scanning; the rule stays for the targets that do.

#include <QList>
#include <QString>

#include <optional>

namespace quorvex {

class QrScanGate {
public:
    // Whether this build shows the "Scan QR code to sign in" button.
    static constexpr bool scanOffered() { return false; }

    // One detection with the raw texts of the codes found in one picture (none for a code
    // without readable text). Answers the page's result the first time a usable text comes.
    std::optional<QString> onDetect(const QList<std::optional<QString>>& rawValues);

    bool handled() const { return m_handled; }

private:
    bool m_handled = false;
};

} // namespace quorvex
