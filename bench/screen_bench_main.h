#pragma once

// The start of the benchmarks that draw real pages: offscreen, the software renderer (it
// draws on the UI thread, so a frame is part of what is timed), a private home and the
// Basic style the pages' controls use, set once before any QML.

#include "bench/bench_support.h"

#include <QGuiApplication>
#include <QQuickStyle>

#include <benchmark/benchmark.h>

namespace quorvex::bench {

inline int runScreenBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QTemporaryDir home(privateHomeTemplate());
    usePrivateHome(home);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvex::bench
