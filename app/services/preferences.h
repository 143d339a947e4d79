#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace quorvex {

// The key-value preferences store of the process: one INI file in the application's
// data folder, readable by its owner only. Keys are the system's own ("quorvex_...").
class Preferences {
public:
    static QSettings& store();
    static QString filePath();
    // Writes pending changes and keeps the file owner-only.
    static void sync();
    // Tests: forget the open store (the next use opens the file again).
    static void reopen();
};

} // namespace quorvex
