// Every component of the module comes up with the real types: each QML file is created in
// a window, its required properties given real values (the real controller against the
// fake service, a real state object of the type asked for, a sample text), and shows a
// frame without a single QML warning. A screen that reads a property the controller does not have, or a
// binding that throws on the first frame, fails here.

#include "controller/controller_fixture.h"
#include "support/qml_harness.h"
#include "support/screen_samples.h"
#include "support/test_main.h"

#include <QQuickWindow>
#include <QTest>

using namespace quorvex;
using namespace quorvex::testing;

class TestScreensLoad : public QObject {
    Q_OBJECT

    ControllerFixture f;
    std::unique_ptr<QQmlEngine> engine;
    QList<QQmlError> warnings;

private Q_SLOTS:
    void initTestCase()
    {
        engine = makeQmlEngine();
        engine->setOutputWarningsToStandardError(false);
        connect(engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& list) { warnings << list; });
    }
    void init()
    {
        f.setUp(this);
        warnings.clear();
    }
    void cleanup() { f.tearDown(); }

    void comesUpWithoutWarnings_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = componentFiles();
        QVERIFY(files.size() > 20);
        for (const QString& file : files)
            QTest::newRow(qPrintable(file.mid(10))) << file;
    }
    void comesUpWithoutWarnings()
    {
        QFETCH(QString, file);
        std::unique_ptr<QQuickWindow> host(new QQuickWindow);
        host->resize(1100, 800);
        MadeScreen made;
        const QString error = makeScreen(*engine, f.controller, file, host.get(), made);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QQuickWindow* window = made.window;
        QVERIFY(showAndWait(window));
        QVERIFY(waitForFrame(window)); // what is queued for after the first frames runs too
        window->hide();
        made.object.reset();

        QStringList texts;
        for (const QQmlError& e : std::as_const(warnings))
            texts << e.toString();
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
    }
};

QUORVEX_TEST_MAIN(TestScreensLoad)
#include "tst_screens_load.moc"
