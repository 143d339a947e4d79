#pragma once

// QUORVEX_TEST_MAIN(TestClass): a Qt Test main that isolates the test's files
// (test-mode standard paths under a temporary HOME) and resets the timing table.

#include "config/timing.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace quorvex::testing {

// Points HOME and the XDG folders at a fresh temporary folder for this process.
void isolateHome();

} // namespace quorvex::testing

#define QUORVEX_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        quorvex::testing::isolateHome();                                                                               \
        QGuiApplication app(argc, argv);                                                                               \
        app.setOrganizationName(QStringLiteral("QuorvexTests"));                                                       \
        app.setApplicationName(QStringLiteral(#TestObject));                                                           \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
