// The start-up splash over time (clocks shortened through the timing table) and with
// reduced motion.

#include "config/timing.h"
#include "support/qml_harness.h"
#include "support/test_main.h"
#include "widgets/ui_kit.h"

#include <QTest>
#include <QtQml/qqml.h>

using namespace quorvex;
using namespace std::chrono_literals;

// One engine serves the whole run, while a test that needs a window opens its own through open()
// and cleanup() destroys it. `w` and `splash` only borrow from `window`, so they are valid from a
// successful open() to the end of that test.
class TestSplash : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> window;
    QQuickWindow* w = nullptr;
    QObject* splash = nullptr;

    // `stage` is pasted into the source as a QML expression, so a text must bring its own quotes.
    // The splash binds to the window's `stage`, which lets a test change it later with
    // setProperty(). `ReduceMotion.reduced` is written for false as well as true, so no test
    // depends on what an earlier one left.
    bool open(bool reduced, const QByteArray& stage = "undefined")
    {
        window.reset(testing::createQml(*engine, "Window { id: win; width: 420; height: 860; property var stage: " + stage
                                                     + "\nComponent.onCompleted: ReduceMotion.reduced = " + (reduced ? "true" : "false")
                                                     + "\nQuorvexStartupLoader { objectName: \"splash\"; anchors.fill: parent; stage: win.stage } }"));
        w = qobject_cast<QQuickWindow*>(window.get());
        if (!w || !testing::showAndWait(w))
            return false;
        splash = testing::findItem(w, QStringLiteral("splash"));
        return splash;
    }
    QString text(const char* name) { return testing::findItem(w, QString::fromLatin1(name))->property("text").toString(); }
    bool chipLit(int i) { return testing::findItem(w, QStringLiteral("splashChip%1").arg(i))->property("lit").toBool(); }

private Q_SLOTS:
    void initTestCase() { engine = testing::makeQmlEngine(); }
    // Runs before each test, so durations that one test shortened don't reach the next.
    void init() { Timing::reset(); }
    void cleanup() { window.reset(); }

    // The rows sit on both sides of a change: 0.249 is still feature 0, while 0.25 is feature 1.
    // The percent is 25 for both, and the start shows 1 rather than 0. At 1.0 the feature stays at
    // 3, the last index, instead of moving on to 4.
    void math_data()
    {
        QTest::addColumn<qreal>("p");
        QTest::addColumn<int>("feature");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << 0.0 << 0 << 1;
        QTest::newRow("just before 1.2 s") << 0.249 << 0 << 25;
        QTest::newRow("1.2 s") << 0.25 << 1 << 25;
        QTest::newRow("2.4 s") << 0.5 << 2 << 50;
        QTest::newRow("3.6 s") << 0.75 << 3 << 75;
        QTest::newRow("end") << 1.0 << 3 << 100;
    }
    void math()
    {
        QFETCH(qreal, p);
        QFETCH(int, feature);
        QFETCH(int, percent);
        QCOMPARE(SplashMath::featureIndex(p), feature);
        QCOMPARE(SplashMath::percent(p), percent);
    }
    // With the flag set, time no longer matters: bob() rests at 0 at phase 0.25, and progress() is
    // already 1 at 0.1.
    void motionMath()
    {
        QCOMPARE(SplashMath::ringSide(0), 112.0);
        QCOMPARE(SplashMath::ringSide(1), 220.0);
        QCOMPARE(SplashMath::ringOpacity(0, 1), 0.42);
        QCOMPARE(SplashMath::ringOpacity(1, 1), 0.0);
        QCOMPARE(SplashMath::wrapPhase(1.25), 0.25);
        QCOMPARE(SplashMath::textOpacity(0.2), 0.0);
        QCOMPARE(SplashMath::textOpacity(1.0), 1.0);
        QCOMPARE(SplashMath::bob(0.25, true), 0.0);
        QCOMPARE(SplashMath::markProgress(0, true), 1.0);
        QCOMPARE(SplashMath::progress(0.1, true), 1.0);
    }

    void percentAndFeatureOverTime()
    {
        // Set before the window opens, so that the splash starts with the short clocks: out of
        // 1600 ms a quarter is 400 ms. The first checks don't wait and must run within that
        // stretch.
        Timing::set(Delay::SplashProgress, 1600ms);
        Timing::set(Delay::SplashShimmer, 300ms);
        QVERIFY(open(false));
        // First frame: "1%", first feature, first chip lit, the rest dim.
        QCOMPARE(text("splashPercent"), QStringLiteral("1%"));
        QCOMPARE(text("splashFeatureTitle"), QStringLiteral("HD Voice & Video Calls"));
        QVERIFY(chipLit(0) && !chipLit(1) && !chipLit(2) && !chipLit(3));
        QVERIFY(!testing::findItems(w, QStringLiteral("pulseRing")).isEmpty());
        // A quarter in: the second feature.
        QTRY_COMPARE(splash->property("featureIndex").toInt(), 1);
        QTRY_COMPARE(text("splashFeatureTitle"), QStringLiteral("AI Voice Receptionist"));
        QVERIFY(chipLit(1) && !chipLit(2));
        // The end: full bar, "100%", the fourth feature stays.
        QTRY_COMPARE(text("splashPercent"), QStringLiteral("100%"));
        QCOMPARE(text("splashFeatureTitle"), QStringLiteral("Automated CRM & Live Ops"));
        // Time runs on past the end to show that the index holds at 3 and doesn't wrap round to 0.
        QVERIFY(testing::waitAnimated(w, 100ms));
        QCOMPARE(splash->property("featureIndex").toInt(), 3);
        QQuickItem* bar = testing::findItem(w, QStringLiteral("splashBar"));
        QCOMPARE(bar->width(), testing::findItem(w, QStringLiteral("splashTrack"))->width());
    }

    void stageText()
    {
        QVERIFY(open(false));
        QCOMPARE(text("splashStage"), QStringLiteral("Starting…"));
        window->setProperty("stage", QStringLiteral("Restoring your session…"));
        QTRY_COMPARE(text("splashStage"), QStringLiteral("Restoring your session…"));
        // An invalid QVariant reaches QML as undefined, which brings the default text back.
        window->setProperty("stage", QVariant());
        QTRY_COMPARE(text("splashStage"), QStringLiteral("Starting…"));
    }

    void reducedMotion()
    {
        Timing::set(Delay::SplashShimmer, 300ms);
        QVERIFY(open(true, "\"Connecting to Quorvex…\""));
        // Read without waiting: progress is 1 from the start, so percent and feature are those of
        // the "end" row in math_data().
        QCOMPARE(text("splashPercent"), QStringLiteral("100%"));
        QCOMPARE(text("splashFeatureTitle"), QStringLiteral("Automated CRM & Live Ops"));
        QCOMPARE(text("splashStage"), QStringLiteral("Connecting to Quorvex…"));
        QVERIFY(testing::findItems(w, QStringLiteral("pulseRing")).isEmpty());
        QCOMPARE(testing::findItem(w, QStringLiteral("splashMark"))->property("progress").toReal(), 1.0);
        // Nothing moves: the glow stays put while the pulse clock would run.
        QQuickItem* glow = testing::findItem(w, QStringLiteral("splashGlow"));
        const QPointF before = glow->position();
        QVERIFY(testing::waitAnimated(w, 100ms));
        QCOMPARE(glow->position(), before);
        // The texts still fade in with the intro clock.
        QTRY_COMPARE(testing::findItem(w, QStringLiteral("splashTexts"))->opacity(), 1.0);
    }

    void wideWindowKeepsContentNarrow()
    {
        QVERIFY(open(true));
        // 1600 is four times the expected 400, so texts that followed the window's width would
        // fail.
        w->resize(1600, 900);
        QTRY_COMPARE(testing::findItem(w, QStringLiteral("splashTexts"))->width(), 400.0);
    }

    // Every part of a chip's look (fill, border, icon, label) eases over 300 ms when its
    // feature comes up.
    void chipsEaseTheirLook()
    {
        QVERIFY(open(false));
        for (int i = 0; i < 4; ++i) {
            QQuickItem* chip = testing::findItem(w, QStringLiteral("splashChip%1").arg(i));
            // The animations of the chip's behaviours (made when first needed, so made here).
            QList<QObject*> eases;
            // findChildren() returns a finished list, so objects made by the deferred step below
            // don't disturb the loop. Behavior's C++ class is private to Qt Quick, hence the match
            // by class name.
            for (QObject* child : chip->findChildren<QObject*>()) {
                if (qstrcmp(child->metaObject()->className(), "QQuickBehavior") != 0)
                    continue;
                // Without this step `animation` could still read as null, and the behaviour would
                // be missing from the count.
                qmlExecuteDeferred(child);
                auto* animation = qvariant_cast<QObject*>(child->property("animation"));
                if (animation && animation->objectName() == QLatin1String("splashChipEase"))
                    eases << animation;
            }
            // One each for fill, border, icon and label; the object name keeps other behaviours
            // out.
            QCOMPARE(eases.size(), qsizetype(4));
            for (QObject* ease : eases) {
                QCOMPARE(ease->property("duration").toInt(), 300);
                // At half time a linear or symmetric curve would give 0.5, while the standard one
                // gives about 0.8, so 0.75 tells them apart.
                const auto curve = ease->property("easing").value<QEasingCurve>();
                QCOMPARE(curve.type(), QEasingCurve::BezierSpline);
                // The standard "ease" curve: quick start, long gentle end.
                QVERIFY(curve.valueForProgress(0.5) > 0.75);
            }
        }
    }
};

QUORVEX_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
