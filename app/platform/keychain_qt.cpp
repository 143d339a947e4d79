// The keychain through qtkeychain (in the keychain module).
#include "platform/keychain.h"
#include "platform/keychain_module.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace quorvex {

namespace {

// Every item of the app lives under this service name; the key names the item.
constexpr auto kService = "quorvex";

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, DeleteLater> makeJob(const QString& key)
{
    std::unique_ptr<JobT, DeleteLater> job(new JobT(QString::fromLatin1(kService)));
    job->setAutoDelete(false);
    // Never the plain-file fallback of qtkeychain: the store has its own encrypted vault.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// qtkeychain queues the start, so awaiting `finished` right after start() misses nothing.
QCoro::Task<void> run(QKeychain::Job* job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

Keychain::Result failure(const QKeychain::Job& job)
{
    Keychain::Result r;
    r.status = Keychain::Status::Failed;
    r.error = job.errorString();
    if (r.error.isEmpty())
        r.error = QStringLiteral("keychain error %1").arg(int(job.error()));
    return r;
}

class QtKeychain final : public Keychain {
public:
    QCoro::Task<Result> read(QString key) override
    {
        auto job = makeJob<QKeychain::ReadPasswordJob>(key);
        co_await run(job.get());
        Result r;
        if (job->error() == QKeychain::NoError) {
            r.status = Status::Ok;
            r.value = job->textData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            r.status = Status::NotFound;
        } else {
            r = failure(*job);
        }
        co_return r;
    }

    QCoro::Task<Result> write(QString key, QString value) override
    {
        auto job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(value);
        co_await run(job.get());
        Result r;
        if (job->error() == QKeychain::NoError)
            r.status = Status::Ok;
        else
            r = failure(*job);
        co_return r;
    }

    QCoro::Task<Result> remove(QString key) override
    {
        auto job = makeJob<QKeychain::DeletePasswordJob>(key);
        co_await run(job.get());
        Result r;
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            r.status = Status::Ok;
        else
            r = failure(*job);
        co_return r;
    }
};

} // namespace

std::shared_ptr<Keychain> newQtKeychain() { return std::make_shared<QtKeychain>(); }

} // namespace quorvex
