// App's side of the keychain module (platform/keychain_module.h): its loading, and the
// keychain App hands out, which loads the module at its first use.
#include "platform/keychain_module.h"

#include "platform/keychain.h"
#include "platform/loadable_module.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace quorvex {

namespace {

LoadableModule<KeychainModuleApi>& keychainModule()
{
    static LoadableModule<KeychainModuleApi> module("quorvexKeychainModule", "QuorvexKeychain", "the keychain module");
    return module;
}

// The secure store reads the keychain while the splash comes up: the module (qtkeychain,
// libcrypto) is loaded on a worker then, and the first frame does not wait for it.
class LazyKeychain final : public Keychain, public std::enable_shared_from_this<LazyKeychain> {
public:
    QCoro::Task<Result> read(QString key) override
    {
        return onReal([key](Keychain& real) { return real.read(key); });
    }

    QCoro::Task<Result> write(QString key, QString value) override
    {
        return onReal([key, value](Keychain& real) { return real.write(key, value); });
    }

    QCoro::Task<Result> remove(QString key) override
    {
        return onReal([key](Keychain& real) { return real.remove(key); });
    }

private:
    // `operation` on the module's keychain, once the module is loaded.
    template <typename Operation>
    QCoro::Task<Result> onReal(Operation operation)
    {
        const std::shared_ptr<Keychain> real = co_await loaded();
        if (!real)
            co_return unavailable();
        Result result = co_await operation(*real);
        co_return result;
    }

    static Result unavailable()
    {
        Result r;
        r.status = Status::Failed;
        r.error = QStringLiteral("the keychain module cannot be loaded");
        return r;
    }

    QCoro::Task<std::shared_ptr<Keychain>> loaded()
    {
        const std::shared_ptr<LazyKeychain> self = shared_from_this(); // may go while the module loads
        if (!self->m_real) {
            const KeychainModuleApi* module = co_await KeychainModule::whenLoaded();
            if (module && !self->m_real)
                self->m_real = module->keychain();
        }
        co_return self->m_real;
    }

    std::shared_ptr<Keychain> m_real;
};

} // namespace

namespace KeychainModule {

const KeychainModuleApi* api() { return keychainModule().api(); }

QCoro::Task<const KeychainModuleApi*> whenLoaded()
{
    if (const KeychainModuleApi* module = keychainModule().loaded())
        co_return module;
    auto promise = std::make_shared<QPromise<const KeychainModuleApi*>>();
    QFuture<const KeychainModuleApi*> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        promise->addResult(api());
        promise->finish();
    });
    const KeychainModuleApi* module = co_await future;
    co_return module;
}

} // namespace KeychainModule

std::shared_ptr<Keychain> Keychain::platformDefault() { return std::make_shared<LazyKeychain>(); }

} // namespace quorvex
