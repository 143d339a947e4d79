/*
 * The three operations follow one path: count the call, yield to the event loop, then check the
 * failure flag and touch the shared `items`. Since the flag is read after the wait, changing it
 * while a call is pending still decides that call's result.
 */
#pragma once

// A keychain for tests: items in memory, each kind of call able to fail, calls counted.
// Answers after a turn of the event loop, as the real one does.

#include "platform/keychain.h"

#include <QCoroTimer>
#include <QHash>

#include <chrono>

namespace quorvex::testing {

class FakeKeychain final : public Keychain {
public:
    QHash<QString, QString> items;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    QString errorText = QStringLiteral("No keyring daemon");
    int reads = 0;
    int writes = 0;
    int removes = 0;

    void failAll(bool fail) { failReads = failWrites = failRemoves = fail; }
    // Failed calls are included, since the counters rise before the outcome is known.
    int calls() const { return reads + writes + removes; }

    QCoro::Task<Result> read(QString key) override
    {
        ++reads;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        Result r;
        if (failReads) {
            // Only the error text is set; the status stays at the default of `Result`.
            r.error = errorText;
        } else if (items.contains(key)) {
            r.status = Status::Ok;
            r.value = items.value(key);
        } else {
            r.status = Status::NotFound;
        }
        co_return r;
    }

    QCoro::Task<Result> write(QString key, QString value) override
    {
        ++writes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        Result r;
        if (failWrites) {
            r.error = errorText;
        } else {
            items.insert(key, value);
            r.status = Status::Ok;
        }
        co_return r;
    }

    QCoro::Task<Result> remove(QString key) override
    {
        ++removes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        Result r;
        if (failRemoves) {
            r.error = errorText;
        } else {
            // Removing a key that is not there also ends in `Ok`, unlike `read`, which reports
            // `NotFound`.
            items.remove(key);
            r.status = Status::Ok;
        }
        co_return r;
    }
};

} // namespace quorvex::testing
