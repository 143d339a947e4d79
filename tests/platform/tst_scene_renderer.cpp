// The renderer the program draws with: the software one where OpenGL would run on the CPU,
// Qt's own choice where a graphics device is there or the user names a renderer.

#include "platform/scene_renderer.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace quorvex;

// Data rows describe a made-up device folder and at most one environment variable, and choice()
// builds that folder and compares the renderer chosen for it with the expected one. Qt Test runs
// init() and cleanup() around every row: the first takes the watched variables out of the
// environment, the second puts them back, so the machine's own settings cannot decide a result.
// The metatype lets SceneRenderer travel through a QTest column.
Q_DECLARE_METATYPE(quorvex::SceneRenderer)

namespace {

const char* const kVariables[] = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND", "LIBGL_ALWAYS_SOFTWARE"};

} // namespace

class TestSceneRenderer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        for (const char* name : kVariables) {
            // An unset variable and one set to nothing both read as an empty array, so whether it
            // was set is kept separately.
            m_saved.append(qgetenv(name));
            m_wasSet.append(qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
    }
    void cleanup()
    {
        // The saved lists are matched to kVariables by index, in the order init() appended them.
        for (int i = 0; i < int(std::size(kVariables)); ++i) {
            if (m_wasSet.value(i))
                qputenv(kVariables[i], m_saved.value(i));
            else
                qunsetenv(kVariables[i]);
        }
        // init() appends, so entries left here would sit at the indexes the next cleanup() reads.
        m_saved.clear();
        m_wasSet.clear();
    }

    void choice_data()
    {
        QTest::addColumn<QStringList>("devices"); // files under the device folder
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<SceneRenderer>("expected");
        const QStringList none;
        const QStringList gpu{QStringLiteral("dri/card0"), QStringLiteral("dri/renderD128")};
        QTest::newRow("no graphics device") << none << QString() << QString() << SceneRenderer::Software;
        // Creating this file makes the dri folder exist without a card or render node in it: the
        // folder alone must not count as a device.
        QTest::newRow("empty dri folder") << QStringList{QStringLiteral("dri/by-path/x")} << QString() << QString()
                                          << SceneRenderer::Software;
        QTest::newRow("render node") << QStringList{QStringLiteral("dri/renderD128")} << QString() << QString()
                                     << SceneRenderer::Default;
        QTest::newRow("display card only") << QStringList{QStringLiteral("dri/card0")} << QString() << QString()
                                           << SceneRenderer::Default;
        QTest::newRow("NVIDIA control node") << QStringList{QStringLiteral("nvidiactl")} << QString() << QString()
                                             << SceneRenderer::Default;
        // The device files are present in this row and the next, so the variable's value alone
        // makes the difference.
        QTest::newRow("Mesa told to use the CPU") << gpu << "LIBGL_ALWAYS_SOFTWARE" << "true" << SceneRenderer::Software;
        QTest::newRow("Mesa told not to") << gpu << "LIBGL_ALWAYS_SOFTWARE" << "0" << SceneRenderer::Default;
        QTest::newRow("user names Qt Quick's backend") << none << "QT_QUICK_BACKEND" << "rhi" << SceneRenderer::Default;
        QTest::newRow("user names it the older way") << none << "QMLSCENE_DEVICE" << "softwarecontext"
                                                     << SceneRenderer::Default;
        QTest::newRow("user names the graphics API") << none << "QSG_RHI_BACKEND" << "opengl" << SceneRenderer::Default;
    }
    void choice()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(SceneRenderer, expected);
        QTemporaryDir dev;
        QVERIFY(dev.isValid());
        for (const QString& device : devices) {
            // The parent comes first because opening a file does not create folders: "dri/card0"
            // needs "dri", while "nvidiactl" gives ".", which is already there.
            QVERIFY(QDir(dev.path()).mkpath(QFileInfo(device).path()));
            QFile file(dev.filePath(device));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // An empty name marks a row that sets no variable.
        if (!variable.isEmpty())
            qputenv(variable.toLatin1().constData(), value.toLatin1());
        QCOMPARE(chooseSceneRenderer(dev.path()), expected);
    }

private:
    QList<QByteArray> m_saved;
    QList<bool> m_wasSet;
};

QUORVEX_TEST_MAIN(TestSceneRenderer)
#include "tst_scene_renderer.moc"
