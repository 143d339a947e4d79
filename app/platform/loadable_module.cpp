#include "platform/loadable_module.h"

#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace quorvex {

void* loadModuleEntry(const char* entryName, const QString& fileName, const QString& what)
{
    // Linked in (tests, tools, benchmarks): already there.
    if (void* entry = dlsym(RTLD_DEFAULT, entryName))
        return entry;
    // Beside App, as the build and the installation lay them out.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&loadModuleEntry), &self) || !self.dli_fname) {
        qWarning().noquote() << QStringLiteral("Cannot load %1: cannot tell where App lives").arg(what);
        return nullptr;
    }
    const QString dir = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
    // Never unloaded: what it made lives as long as the program.
    static std::mutex guard;
    static auto* kept = new std::vector<QLibrary*>;
    auto* library = new QLibrary(dir + QLatin1Char('/') + fileName);
    {
        const std::lock_guard lock(guard);
        kept->push_back(library);
    }
    void* entry = reinterpret_cast<void*>(library->resolve(entryName));
    if (!entry)
        qWarning().noquote() << QStringLiteral("Cannot load %1: %2").arg(what, library->errorString());
    return entry;
}

bool moduleVersionMatches(int found, int wanted, const QString& what)
{
    if (found == wanted)
        return true;
    qWarning().noquote() << QStringLiteral("Cannot use %1: the module is of another version (%2, App needs %3)")
                                .arg(what)
                                .arg(found)
                                .arg(wanted);
    return false;
}

} // namespace quorvex
