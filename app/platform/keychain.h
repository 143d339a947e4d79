#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quorvex {

// The platform's secure credential storage: one text item per key. UI thread only.
class Keychain {
public:
    enum class Status {
        Ok,       // done (a read holds `value`)
        NotFound, // the keychain holds no item for the key: not a failure
        Failed,   // the keychain could not be used; `error` says why
    };
    struct Result {
        Status status = Status::Failed;
        QString value;
        QString error;
    };

    virtual ~Keychain() = default;
    virtual QCoro::Task<Result> read(QString key) = 0;
    virtual QCoro::Task<Result> write(QString key, QString value) = 0;
    // Removing a key that holds no item succeeds.
    virtual QCoro::Task<Result> remove(QString key) = 0;

    // This platform's keychain (Secret Service on Linux, the Keychain on Apple platforms),
    // in the keychain module: its first use loads it (platform/keychain_module.h).
    static std::shared_ptr<Keychain> platformDefault();
};

} // namespace quorvex
