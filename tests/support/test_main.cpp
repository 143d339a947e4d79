/*
 * Gives test programs a private home, a list of their tests and helpers for the event loop. The
 * entry made by QUORVEX_TEST_MAIN calls isolateHome before it creates the application and
 * drainEvents after the tests have run.
 */
#include "support/test_main.h"

#include <QDir>
#include <QTimer>

namespace quorvex::testing {

void isolateHome()
{
    // Lives as long as the process; removed at exit.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorvex-test-XXXXXX"));
    const QByteArray path = home.path().toUtf8();
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    QDir().mkpath(home.path() + QStringLiteral("/.config"));
    QDir().mkpath(home.path() + QStringLiteral("/.local/share"));
}

} // namespace quorvex::testing

namespace quorvex::testing {

void drainEvents()
{
    // Deferred deletions are asked for by type, as a plain sendPostedEvents outside an event loop
    // leaves them queued. Handlers may post more work, hence several rounds.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace quorvex::testing

namespace quorvex::testing {

bool waitPast(std::chrono::milliseconds span)
{
    bool fired = false;
    QTimer witness;
    witness.setSingleShot(true);
    // A coarse timer may be off by 5%, so 1000 ms could end at 950.
    witness.setTimerType(Qt::PreciseTimer);
    QObject::connect(&witness, &QTimer::timeout, [&fired] { fired = true; });
    witness.start(span);
    // The bound only keeps a broken event loop from hanging the run.
    return QTest::qWaitFor([&fired] { return fired; }, int(span.count()) + 120000);
}

} // namespace quorvex::testing

namespace quorvex::testing {

namespace {
std::vector<NamedTest>& tests()
{
    // Created on first use, because addTest runs from initialisers in several source files, whose
    // order is not fixed.
    static std::vector<NamedTest> added;
    return added;
}
} // namespace

bool addTest(const char* sourceFile, TestEntry entry)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first dot, after the folders are gone: a/b.c/tst_foo.cpp gives tst_foo.
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    tests().push_back({std::move(name), entry});
    return true;
}

const std::vector<NamedTest>& addedTests()
{
    return tests();
}

} // namespace quorvex::testing
