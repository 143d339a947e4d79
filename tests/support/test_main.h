#pragma once

// QUORVEX_TEST_MAIN(TestClass): the test's entry, which isolates the test's files
// (test-mode standard paths under a temporary HOME) and resets the timing table. Several
// test files share one program (tests/CMakeLists.txt); the entry is added under its file's
// name, and the program's main (test_runner.cpp) runs the one its first argument names.

#include "config/timing.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <string>
#include <vector>

namespace quorvex::testing {

// Points HOME and the XDG folders at a fresh temporary folder for this process.
void isolateHome();

// Delivers what is still queued when the tests are over (answers posted to the
// application, deferred deletions), so work a test left in flight ends before the
// leak check at exit instead of being reported as lost.
void drainEvents();

// Waits until a timer of `span`, started now, has fired. Timers due sooner fire before it
// and what was queued before is delivered before it, however slow the machine: a test that
// must see that nothing happens within `span` (a timer of the code under test, started
// earlier with at most that interval) has seen it when this returns. False only when the
// timer never fired.
bool waitPast(std::chrono::milliseconds span);

using TestEntry = int (*)(int argc, char** argv);

// Adds a test program's entry under the base name of `sourceFile` (tst_foo for
// .../tst_foo.cpp). Returns true, for a namespace-scope initialiser.
bool addTest(const char* sourceFile, TestEntry entry);

struct NamedTest {
    std::string name;
    TestEntry entry;
};
const std::vector<NamedTest>& addedTests();

} // namespace quorvex::testing

#define QUORVEX_TEST_MAIN(TestObject)                                                                                  \
    namespace {                                                                                                        \
    int quorvexRun##TestObject(int argc, char** argv)                                                                  \
    {                                                                                                                  \
        quorvex::testing::isolateHome();                                                                               \
        QGuiApplication app(argc, argv);                                                                               \
        app.setOrganizationName(QStringLiteral("QuorvexTests"));                                                       \
        app.setApplicationName(QStringLiteral(#TestObject));                                                           \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        const int failures = QTest::qExec(&tc, argc, argv);                                                            \
        quorvex::testing::drainEvents();                                                                               \
        return failures;                                                                                               \
    }                                                                                                                  \
    [[maybe_unused]] const bool quorvexAdded##TestObject = quorvex::testing::addTest(__FILE__, &quorvexRun##TestObject); \
    }
