#include "services/media_module.h"

#include "sip/sip_call_media.h"

#include <QDebug>
#include <QFileInfo>
#include <QLibrary>
#include <QThreadPool>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace quorvex {

namespace {

using Entry = const MediaModuleApi* (*)();

const MediaModuleApi* loadModule()
{
    // Linked in (tests, benchmarks): already there.
    if (auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, "quorvexMediaModule")))
        return entry();
    // Beside this library, as the build and the installation lay them out.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&loadModule), &self) || !self.dli_fname) {
        qWarning().noquote() << "MediaModule: cannot tell where App lives";
        return nullptr;
    }
    const QString dir = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
    // Kept for the program's life: nothing of it is ever unloaded.
    static QLibrary* library = nullptr;
    library = new QLibrary(dir + QStringLiteral("/QuorvexMedia"));
    auto entry = reinterpret_cast<Entry>(library->resolve("quorvexMediaModule"));
    if (!entry) {
        qWarning().noquote() << "MediaModule: cannot load the call media:" << library->errorString();
        return nullptr;
    }
    const MediaModuleApi* table = entry();
    if (!table || table->version != MediaModuleApi::kVersion) {
        qWarning().noquote() << "MediaModule: the call media module is of another version";
        return nullptr;
    }
    return table;
}

std::once_flag g_loadOnce;
std::atomic<const MediaModuleApi*> g_api{nullptr};

// Loads the module at its first use; until then nothing of the media exists.
class LazyCallMediaFactory : public sip::CallMediaFactory {
public:
    std::unique_ptr<sip::CallMedia> create(const sip::CallMediaConfig& config) override
    {
        sip::CallMediaFactory* factory = real();
        return factory ? factory->create(config) : nullptr;
    }
    QList<sip::CallAudioDevice> audioOutputs() override
    {
        sip::CallMediaFactory* factory = real();
        return factory ? factory->audioOutputs() : QList<sip::CallAudioDevice>{};
    }
    std::optional<QString> offerRefusal(const QString& offer) override
    {
        sip::CallMediaFactory* factory = real();
        if (!factory)
            return QStringLiteral("Media engine unavailable: the call media could not be loaded.");
        return factory->offerRefusal(offer);
    }
    void keepSpare(const sip::CallMediaConfig& config) override
    {
        if (sip::CallMediaFactory* factory = real())
            factory->keepSpare(config);
    }
    void releaseSpare() override
    {
        // Nothing is kept before the module is there.
        if (m_real)
            m_real->releaseSpare();
    }

private:
    sip::CallMediaFactory* real()
    {
        if (!m_real) {
            if (const MediaModuleApi* module = MediaModule::api())
                m_real = module->callMediaFactory();
        }
        return m_real.get();
    }

    std::shared_ptr<sip::CallMediaFactory> m_real;
};

} // namespace

namespace MediaModule {

const MediaModuleApi* api()
{
    std::call_once(g_loadOnce, [] { g_api = loadModule(); });
    return g_api;
}

const MediaModuleApi* loaded() { return g_api; }

std::shared_ptr<sip::CallMediaFactory> callMediaFactory() { return std::make_shared<LazyCallMediaFactory>(); }

void prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading maps a dozen libraries: off the UI thread too.
        QThreadPool::globalInstance()->start([] {
            if (const MediaModuleApi* module = api())
                module->prepare();
        });
    });
}

} // namespace MediaModule

} // namespace quorvex
