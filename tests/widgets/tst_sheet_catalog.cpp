// The catalogue of sheets and `Sheets.open` are the one way a sheet opens: every sheet of
// the module has its row, every row's file is in the module, and the helper makes, opens and
// releases the sheet.

#include "support/qml_harness.h"
#include "support/test_main.h"
#include "widgets/sheet_catalog.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

using namespace quorvex;

namespace {

// The type a QML file's root object is of ("BottomSheet", "Dialog"), without its import's
// qualifier.
QString rootTypeOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression root(QStringLiteral("^([A-Za-z_][\\w.]*)\\s*\\{"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch m = root.match(line);
        if (m.hasMatch())
            return m.captured(1).section(QLatin1Char('.'), -1);
    }
    return {};
}

} // namespace

class TestSheetCatalog : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> window;

private Q_SLOTS:
    void initTestCase() { engine = testing::makeQmlEngine(); }
    void cleanup() { window.reset(); }

    void everyRowIsInTheModule()
    {
        QSet<QString> files;
        QSet<int> sheets;
        for (const SheetCatalog::Entry& entry : SheetCatalog::entries()) {
            const QString name = SheetCatalog::name(entry.sheet);
            QVERIFY2(!name.isEmpty(), qPrintable(entry.file));
            QVERIFY2(QFile::exists(QStringLiteral(":/Quorvex/") + entry.file), qPrintable(name + QStringLiteral(": ") + entry.file));
            QVERIFY2(!files.contains(entry.file), qPrintable(entry.file));
            QVERIFY2(!sheets.contains(entry.sheet), qPrintable(name));
            files << entry.file;
            sheets << entry.sheet;
            QCOMPARE(SheetCatalog::file(entry.sheet), entry.file);
        }
        QCOMPARE(SheetCatalog::file(SheetCatalog::Sheet(-1)), QString());
    }

    // A sheet without its row could only be opened by hand: every file of the module whose
    // root is a `BottomSheet`, directly or through another file (`FormSheet`), is in the
    // catalogue, but for the bases other files stand on.
    void everySheetHasItsRow()
    {
        QHash<QString, QString> rootOf; // file name without ".qml" -> its root type
        QHash<QString, QString> pathOf;
        QDirIterator it(QStringLiteral(":/Quorvex"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString type = it.fileInfo().completeBaseName();
            rootOf.insert(type, rootTypeOf(path));
            pathOf.insert(type, path.mid(QStringLiteral(":/Quorvex/").size()));
        }
        QVERIFY(rootOf.value(QStringLiteral("CrmCallerSheet")) == QStringLiteral("BottomSheet"));
        QSet<QString> bases;
        for (const QString& root : std::as_const(rootOf))
            bases << root;
        const auto isSheet = [&rootOf](QString type) {
            for (int depth = 0; depth < 8 && !type.isEmpty(); ++depth) {
                if (type == QLatin1String("BottomSheet"))
                    return true;
                type = rootOf.value(type);
            }
            return false;
        };
        QSet<QString> listed;
        for (const SheetCatalog::Entry& entry : SheetCatalog::entries())
            listed << entry.file;
        int sheets = 0;
        for (auto i = pathOf.cbegin(); i != pathOf.cend(); ++i) {
            if (!isSheet(rootOf.value(i.key())) || bases.contains(i.key()))
                continue;
            ++sheets;
            QVERIFY2(listed.contains(i.value()), qPrintable(i.value() + QStringLiteral(" has no row in SheetCatalog")));
        }
        QVERIFY(sheets > 30);
    }

    // The helper makes the sheet over the page with the values given (one undefined or null
    // keeps the sheet's own), opens it, returns it at once and releases it once closed; a
    // request the catalogue does not list makes nothing.
    void openMakesOpensAndReleases()
    {
        window.reset(testing::createQml(*engine,
                                        "ApplicationWindow { id: w; width: 480; height: 640\n"
                                        " Item { id: page; objectName: \"page\"; anchors.fill: parent }\n"
                                        " function openQr() { return Sheets.open(SheetCatalog.QrShare, page,\n"
                                        "  { payload: \"https://example.test/j/1\", subtitle: null, title: undefined }); }\n"
                                        " function openNothing() { return Sheets.open(-1, page, {}); } }"));
        auto* w = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY(w && testing::showAndWait(w));
        QVariant made;
        QVERIFY(QMetaObject::invokeMethod(window.get(), "openQr", Q_RETURN_ARG(QVariant, made)));
        QPointer<QObject> dialog = qvariant_cast<QObject*>(made);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("qrShareDialog"));
        QCOMPARE(dialog->parent(), testing::findItem(w, QStringLiteral("page")));
        QCOMPARE(dialog->property("payload").toString(), QStringLiteral("https://example.test/j/1"));
        QCOMPARE(dialog->property("subtitle").toString(), QString());
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog);

        QVERIFY(QMetaObject::invokeMethod(window.get(), "openNothing", Q_RETURN_ARG(QVariant, made)));
        QVERIFY(!qvariant_cast<QObject*>(made));
    }
};

QUORVEX_TEST_MAIN(TestSheetCatalog)
#include "tst_sheet_catalog.moc"
