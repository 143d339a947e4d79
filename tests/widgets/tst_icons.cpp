// The kit's one icon table: every icon draws inside its 24-unit grid, every icon name our
// QML asks for is in the table, and the icon component draws the table's path or nothing.

#include "support/qml_harness.h"
#include "support/test_main.h"
#include "widgets/icon_catalog.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

using namespace quorvex;

namespace {

// Icon names written as text in the module's QML: the values of the properties that take
// an icon name (`name:` of an icon, `iconName:`, `icon:`, `leadingIcon:`, `trailingIcon:`),
// including both arms of a choice.
QMap<QString, QString> iconNamesInQml()
{
    static const QRegularExpression property(QStringLiteral(R"(\b(?:name|iconName|icon|leadingIcon|trailingIcon)\s*:\s*([^\n;}]*))"));
    static const QRegularExpression literal(QStringLiteral(R"re("([a-z_]+)")re"));
    QMap<QString, QString> names; // name -> where
    QDirIterator it(QStringLiteral(":/Quorvex"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = property.globalMatch(text); m.hasNext();) {
            const QString value = m.next().captured(1);
            for (auto l = literal.globalMatch(value); l.hasNext();)
                names.insert(l.next().captured(1), path);
        }
    }
    return names;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyIconDrawsInsideItsGrid_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = IconCatalog::names();
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyIconDrawsInsideItsGrid()
    {
        QFETCH(QString, name);
        const QString data = IconCatalog::path(name);
        QVERIFY(!data.isEmpty());
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\">"
                               "<path id=\"p\" d=\"" + data.toLatin1() + "\" fill=\"none\" stroke=\"black\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>";
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        const QRectF bounds = renderer.boundsOnElement(QStringLiteral("p"));
        QVERIFY2(QRectF(0, 0, 24, 24).adjusted(-0.01, -0.01, 0.01, 0.01).contains(bounds), qPrintable(name));
        // A path that stops parsing early draws little: every icon reaches across a good
        // part of its grid.
        QVERIFY2(bounds.width() >= 6 && bounds.height() >= 6, qPrintable(name));
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        QVERIFY2(inked > 40, qPrintable(name));
    }

    void unknownNamesHaveNoPath()
    {
        QVERIFY(IconCatalog::path(QStringLiteral("no_such_icon")).isEmpty());
        QVERIFY(IconCatalog::path(QString()).isEmpty());
    }

    void everyNameTheScreensUseIsInTheTable()
    {
        const QMap<QString, QString> used = iconNamesInQml();
        // The scan itself still finds what it should.
        QVERIFY(used.contains(QStringLiteral("fingerprint")));
        QVERIFY(used.contains(QStringLiteral("eye_off")));
        const QStringList table = IconCatalog::names();
        const QSet<QString> known(table.cbegin(), table.cend());
        for (auto it = used.cbegin(); it != used.cend(); ++it)
            QVERIFY2(known.contains(it.key()), qPrintable(QStringLiteral("%1 in %2").arg(it.key(), it.value())));
    }

    void iconComponentDrawsTheTablePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("known") << "lock" << true;
        QTest::newRow("unknown") << "no_such_icon" << false;
        QTest::newRow("none") << "" << false;
    }
    void iconComponentDrawsTheTablePath()
    {
        QFETCH(QString, name);
        QFETCH(bool, drawn);
        auto engine = testing::makeQmlEngine();
        // Stretched by its parent, it still draws at its size in the middle.
        std::unique_ptr<QObject> root(testing::createQml(*engine,
            "Item { width: 60; height: 40; QuorvexIcon { objectName: \"icon\"; anchors.fill: parent; size: 22; name: \""
                + name.toLatin1() + "\" } }"));
        QVERIFY(root);
        auto* icon = root->findChild<QQuickItem*>(QStringLiteral("icon"));
        QVERIFY(icon);
        QCOMPARE(icon->property("pathData").toString(), IconCatalog::path(name));
        auto* shape = icon->findChild<QQuickItem*>(QStringLiteral("iconShape"));
        QVERIFY(shape);
        QCOMPARE(shape->isVisible(), drawn);
        QCOMPARE(shape->width(), 22.0);
        QCOMPARE(shape->x(), 19.0);
        QCOMPARE(shape->y(), 9.0);
    }
};

QUORVEX_TEST_MAIN(TestIcons)
#include "tst_icons.moc"
