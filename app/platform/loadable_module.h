#pragma once

// A part of the program built as a module of its own (a shared library beside App) and
// loaded when it is first needed instead of at start, so that neither it nor the libraries
// it stands on are mapped and relocated before the first frame. Each module exports one
// function that gives its table of entry points, which starts with the table's version.
// Tests and tools that link a module directly find it already loaded.

#include <QString>

#include <atomic>
#include <mutex>

namespace quorvex {

// The exported function `entryName`: from what the program has loaded, else from the
// library `fileName` beside App (a QLibrary name: "QuorvexMedia"), kept for the program's
// life. Nothing when it cannot be loaded; the warning names `what`.
void* loadModuleEntry(const char* entryName, const QString& fileName, const QString& what);
// The table's version is the one App was built with; a warning names `what` when not.
bool moduleVersionMatches(int found, int wanted, const QString& what);

// One module's table, loaded at the first ask from whichever thread asks first; the others
// wait for it. A module that cannot be loaded is tried once (and warned about once).
template <typename Api>
class LoadableModule {
public:
    LoadableModule(const char* entryName, const char* fileName, const char* what)
        : m_entryName(entryName)
        , m_fileName(fileName)
        , m_what(what)
    {
    }

    const Api* api()
    {
        std::call_once(m_once, [this] { m_api = load(); });
        return m_api;
    }
    // The table when it is already loaded, without loading it.
    const Api* loaded() const { return m_api; }

private:
    const Api* load() const
    {
        using Entry = const Api* (*)();
        const QString what = QString::fromLatin1(m_what);
        auto entry = reinterpret_cast<Entry>(loadModuleEntry(m_entryName, QString::fromLatin1(m_fileName), what));
        if (!entry)
            return nullptr;
        const Api* table = entry();
        if (!table || !moduleVersionMatches(table->version, Api::kVersion, what))
            return nullptr;
        return table;
    }

    const char* m_entryName;
    const char* m_fileName;
    const char* m_what;
    std::once_flag m_once;
    std::atomic<const Api*> m_api{nullptr};
};

} // namespace quorvex
