// The painted brand mark (pixels at drawing progress 0, 0.5 and 1) and the tenant logo with
// its fallback.

#include "widgets/brand_mark.h"
#include "fake-service/fake_service.h"
#include "support/qml_harness.h"
#include "widgets/svg_path.h"
#include "support/test_main.h"
#include "widgets/ui_kit.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTest>

#include <cmath>

using namespace quorvex;

namespace {

// Paints the mark into an image or a QML window and compares pixels at points worked out from the
// mark's geometry, so no reference pictures are needed. gridPoint turns glyph coordinates into
// pixels, wavePoint picks a spot on each arc through it, and isWaveGreen judges the colour found
// there. These helpers repeat the proportions of the painted mark, so a change to its layout has
// to be made here too. The logo tests first check which addresses are accepted, then load images
// from a local fake server and look at which child items become visible.
constexpr int kSide = 240;

QImage paint(qreal progress, QSize area = QSize(kSide, kSide))
{
    // A new QImage has undefined contents, so it is cleared first; the tests that expect alpha 0
    // outside the mark depend on this.
    QImage image(area, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    BrandMarkPainter::paintMark(&p, area, progress);
    return image;
}

// The pixel of a point on the mark's 24-unit glyph grid.
QPoint gridPoint(qreal gx, qreal gy, qreal s = kSide)
{
    // The glyph takes 62% of the side and is centred, then moved left by 2% and down by 4% of its
    // own size. For a side of 240, g is 148.8, d is 45.6 and one grid unit is 6.2 pixels, so grid
    // point (5.2, 5.2) lands on pixel (75, 84).
    const qreal g = 0.62 * s;
    const qreal d = (s - g) / 2;
    return QPoint(int(std::lround(d - 0.02 * g + gx * g / 24)), int(std::lround(d + 0.04 * g + gy * g / 24)));
}

// A point in the middle of wave i's arc.
QPoint wavePoint(int i)
{
    constexpr qreal radii[3] = {3.4, 6.6, 9.8};
    // Image y grows downwards, so minus 45 degrees points to the upper right. Wave 2 gives grid
    // point (20.13, 3.87), which is pixel (167, 76) at side 240.
    const qreal a = -M_PI / 4;
    return gridPoint(13.2 + radii[i] * std::cos(a), 10.8 + radii[i] * std::sin(a));
}

bool isWaveGreen(QRgb c, int minGreenLead = 40)
{
    // Green must lead red by the full margin but blue by only a quarter of it: more than 40 and 10
    // by default. White fails because its channels are equal.
    return qGreen(c) > qBlue(c) + minGreenLead / 4 && qGreen(c) > qRed(c) + minGreenLead;
}

} // namespace

class TestBrandMark : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsetPathParses()
    {
        // The path uses the compact SVG number forms: a sign or a second dot starts a new number,
        // so "-1.01.24" is -1.01 and .24. One "c" may also carry several curves of six numbers,
        // each relative to the end of the one before.
        const QPainterPath path = parseSvgPath(QStringLiteral(
            "M20.01 15.38c-1.23 0-2.42-.2-3.53-.56-.35-.12-.74-.03-1.01.24l-1.57 1.97c-2.83-1.35-5.48-3.9-6.89-6.83l1.95-1.66c.27-.28.35-.67.24-1.02-.37-1.11-.56-2.3-.56-3.53 0-.54-.45-.99-.99-.99H4.19C3.65 3 3 3.24 3 3.99 3 13.28 10.73 21 20.01 21c.71 0 .99-.63.99-1.18v-3.45c0-.54-.45-.99-.99-.99z"));
        const QRectF box = path.boundingRect();
        QVERIFY2(std::abs(box.left() - 3) < 0.05 && std::abs(box.top() - 3) < 0.05, qPrintable(QString::number(box.left())));
        QVERIFY(std::abs(box.right() - 21) < 0.05 && std::abs(box.bottom() - 21) < 0.05);
        // Both ends of the handset are filled, its middle diagonal is open.
        QVERIFY(path.contains(QPointF(5, 5)));
        QVERIFY(path.contains(QPointF(19, 19)));
        QVERIFY(!path.contains(QPointF(16, 8)));
    }

    void waveOpacities_data()
    {
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<qreal>("w0");
        QTest::addColumn<qreal>("w1");
        QTest::addColumn<qreal>("w2");
        QTest::newRow("0") << 0.0 << 0.0 << 0.0 << 0.0;
        // The waves fade in one after another: halfway through, the first is complete, the second
        // is at half and the third has not begun.
        QTest::newRow("0.5") << 0.5 << 1.0 << 0.5 << 0.0;
        QTest::newRow("1") << 1.0 << 1.0 << 1.0 << 1.0;
    }
    void waveOpacities()
    {
        QFETCH(qreal, progress);
        QFETCH(qreal, w0);
        QFETCH(qreal, w1);
        QFETCH(qreal, w2);
        // QCOMPARE allows doubles only a relative difference, so an expected 0 has to come out as
        // exactly 0.
        QCOMPARE(BrandMarkPainter::waveOpacity(0, progress), w0);
        QCOMPARE(BrandMarkPainter::waveOpacity(1, progress), w1);
        QCOMPARE(BrandMarkPainter::waveOpacity(2, progress), w2);
    }

    void pixelsAtProgressZeroAndOne()
    {
        const QImage none = paint(0);
        const QImage full = paint(1);
        // The square: blue at the top-left inner corner, sky at the bottom-right.
        const QRgb topLeft = none.pixel(kSide / 8, kSide / 8);
        QVERIFY(qBlue(topLeft) > qRed(topLeft) + 40);
        QCOMPARE(qAlpha(none.pixel(1, 1)), 0); // rounded corner stays clear
        // The handset is white in both.
        const QPoint handset = gridPoint(5.2, 5.2);
        QVERIFY(qRed(none.pixel(handset)) > 240 && qGreen(none.pixel(handset)) > 240);
        // Equal pixels show that drawing the waves leaves the handset untouched.
        QCOMPARE(none.pixel(handset), full.pixel(handset));
        // No waves at 0; all three at 1.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(!isWaveGreen(none.pixel(wavePoint(i))), qPrintable(QStringLiteral("wave %1 at 0").arg(i)));
            QVERIFY2(isWaveGreen(full.pixel(wavePoint(i))), qPrintable(QStringLiteral("wave %1 at 1").arg(i)));
        }
    }

    void halfProgressDrawsInnerFullyAndMiddleHalf()
    {
        const QImage half = paint(0.5);
        const QImage full = paint(1);
        const QImage none = paint(0);
        // Exact equality is right here: at 0.5 the inner wave is already fully opaque, and the
        // outer one, checked last, is not drawn at all.
        QCOMPARE(half.pixel(wavePoint(0)), full.pixel(wavePoint(0)));
        const QPoint middle = wavePoint(1);
        // Between the bare square and the full wave.
        QVERIFY(qGreen(half.pixel(middle)) > qGreen(none.pixel(middle)) + 20);
        // The margin of 20 on both sides keeps a wave that is almost absent or almost complete
        // from passing as half drawn.
        QVERIFY(qGreen(half.pixel(middle)) < qGreen(full.pixel(middle)) - 20);
        QCOMPARE(half.pixel(wavePoint(2)), none.pixel(wavePoint(2)));
    }

    void nonSquareAreaDrawsTopLeftSquare()
    {
        const QImage wide = paint(1, QSize(2 * kSide, kSide));
        const QImage square = paint(1);
        // In a 480 by 240 area a centred square would start at x 120 and the wave would miss this
        // pixel, so a match shows that the mark sits at the left edge. The next check looks 20
        // pixels to the right of the square.
        QCOMPARE(wide.pixel(wavePoint(2)), square.pixel(wavePoint(2)));
        QCOMPARE(qAlpha(wide.pixel(kSide + 20, kSide / 2)), 0);
    }

    void qmlItemPaints()
    {
        auto engine = testing::makeQmlEngine();
        // The item is as large as kSide and sits at the window's origin, so wavePoint's
        // coordinates can be used on the grabbed window. The engine is declared first so that it
        // outlives the window made from it.
        std::unique_ptr<QObject> window(testing::createQml(*engine, "Window { width: 240; height: 240; color: \"black\"; BrandMark { objectName: \"mark\"; size: 240; progress: 0 } }"));
        auto* w = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY(w);
        QVERIFY(testing::showAndWait(w));
        QVERIFY(!isWaveGreen(w->grabWindow().pixel(wavePoint(2))));
        testing::findItem(w, QStringLiteral("mark"))->setProperty("progress", 1.0);
        QTRY_VERIFY(isWaveGreen(w->grabWindow().pixel(wavePoint(2))));
    }

    void logoAddresses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("address");
        QTest::newRow("https") << "https://cdn.acme.test/logo.png" << "https://cdn.acme.test/logo.png";
        // Surrounding spaces and line breaks are removed and the rest is kept as it is.
        QTest::newRow("spaces trimmed") << "  http://cdn.acme.test/l.png \n" << "http://cdn.acme.test/l.png";
        QTest::newRow("ftp") << "ftp://cdn.acme.test/logo.png" << "";
        QTest::newRow("not an address") << "acme logo" << "";
        // A well-formed address is not enough: the scheme has to be http or https, and anything
        // else gives an empty string.
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("empty") << "" << "";
    }
    void logoAddresses()
    {
        QFETCH(QString, input);
        QFETCH(QString, address);
        QCOMPARE(UiKit::tenantLogoAddress(input), address);
    }

    void logoShowsImageOrFallsBack()
    {
        testing::FakeService service;
        QVERIFY(service.start());
        QImage png(32, 32, QImage::Format_ARGB32);
        png.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        service.on("GET", QStringLiteral("/logo.png"), testing::Reply::text(200, bytes, "image/png"));
        service.on("GET", QStringLiteral("/missing.png"), testing::Reply::text(404, "no"));

        auto engine = testing::makeQmlEngine();
        // The added spaces make this a test of trimming in the QML item as well, not just in
        // tenantLogoAddress.
        const QString good = QStringLiteral("  ") + service.baseUrl().toString() + QStringLiteral("/logo.png ");
        const QString missing = service.baseUrl().toString() + QStringLiteral("/missing.png");
        std::unique_ptr<QObject> window(testing::createQml(*engine,
            "Window { width: 300; height: 100; property string good; property string missing\n"
            "  Row { TenantBrandLogo { objectName: \"good\"; logoUrl: good; label: \"Acme\"; size: 84 }\n"
            "        TenantBrandLogo { objectName: \"missing\"; logoUrl: missing; label: \"Acme\"; size: 84 }\n"
            "        TenantBrandLogo { objectName: \"ftp\"; logoUrl: \"ftp://x.test/l.png\"; label: \"Acme\"; size: 84 } } }",
            {{QStringLiteral("good"), good}, {QStringLiteral("missing"), missing}}));
        auto* w = qobject_cast<QQuickWindow*>(window.get());
        QVERIFY(w);
        QVERIFY(testing::showAndWait(w));
        // The three logos contain children with the same object names, so the search starts at the
        // named logo. It gives null if that logo is not found.
        const auto child = [&](const char* logo, const char* name) {
            QQuickItem* root = testing::findItem(w, QString::fromLatin1(logo));
            return root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
        };
        // Trimmed address loads into the tile.
        QTRY_VERIFY(child("good", "tenantLogoImage")->isVisible());
        QVERIFY(child("good", "tenantLogoTile")->isVisible());
        QVERIFY(!child("good", "tenantLogoFallback")->isVisible());
        // A failing image: the mark inside the white tile.
        QTRY_VERIFY(child("missing", "tenantLogoFallback")->isVisible());
        QVERIFY(child("missing", "tenantLogoTile")->isVisible());
        // Another scheme: the mark without a tile.
        QVERIFY(!child("ftp", "tenantLogoTile")->isVisible());
        QVERIFY(child("ftp", "tenantLogoMark")->isVisible());
    }

    void logoFallsBackWhenTheHostRefuses()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Listening without a port number makes the system pick a free one. Closing the socket
        // again leaves a port where nothing is listening, so the connection is refused without any
        // outside network.
        const quint16 port = probe.serverPort();
        probe.close();
        auto engine = testing::makeQmlEngine();
        std::unique_ptr<QObject> logo(testing::createQml(*engine, "TenantBrandLogo { size: 52 }",
            {{QStringLiteral("logoUrl"), QStringLiteral("http://127.0.0.1:%1/logo.png").arg(port)}}));
        QVERIFY(logo);
        // The refusal arrives asynchronously, so this polls. The item is in no window here, so its
        // properties are read instead of the visibility of its children.
        QTRY_VERIFY(logo->property("imageFailed").toBool());
        QVERIFY(logo->property("showsTile").toBool());
    }
};

QUORVEX_TEST_MAIN(TestBrandMark)
#include "tst_brand_mark.moc"
