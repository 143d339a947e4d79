// Every QML file of the App module compiles: a missing QML runtime module or a typo
// otherwise shows only when a user opens that screen.

#include "config/app_config.h"
#include "support/test_main.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

class TestQmlLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFileCompiles_data()
    {
        QTest::addColumn<QString>("file");
        QDirIterator it(QStringLiteral(":/Quorvex"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int n = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(path)) << path;
            ++n;
        }
        QVERIFY(n > 0);
    }
    void everyFileCompiles()
    {
        QFETCH(QString, file);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        if (source.readAll().contains("pragma Singleton")) {
            // A singleton cannot be a component of its own: use it from one.
            const QString type = QFileInfo(file).baseName();
            QQmlComponent user(&engine);
            user.setData("import QtQuick\nimport Quorvex\nQtObject { property var it: " + type.toUtf8() + " }\n",
                         QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("singleton-user.qml"))));
            QScopedPointer<QObject> object(user.create());
            QVERIFY2(object, qPrintable(user.errorString()));
            QVERIFY(object->property("it").value<QObject*>());
            return;
        }
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        QVERIFY2(component.status() == QQmlComponent::Ready, qPrintable(component.errorString()));
    }
    void versionIsTheProjectVersion() { QCOMPARE(quorvex::AppConfig::appVersion(), QStringLiteral(QUORVEX_APP_VERSION)); }
};

QUORVEX_TEST_MAIN(TestQmlLoad)
#include "tst_qml_load.moc"
