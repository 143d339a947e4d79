// The contrast of what the screens draw with, in both themes, against WCAG 2.1 AA: text
// 4.5:1 on every surface it stands on, controls 3:1 against what surrounds them. A later
// change of a colour that would make text or a control hard to see fails here.

#include "theme/pbx_palette.h"
#include "support/test_main.h"

#include <QColor>
#include <QTest>

using namespace quorvex;

class TestContrast : public QObject {
    Q_OBJECT

    enum class Need { Text, Control };

    static void row(const char* name, const QColor& fore, const QColor& back, Need need)
    {
        QTest::newRow(name) << fore << back << (need == Need::Text ? 4.5 : 3.0);
    }

private Q_SLOTS:
    void knownRatios()
    {
        // The WCAG reference points and the two the issue measured.
        QCOMPARE(qRound(StatusTone::contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(StatusTone::contrast(Qt::white, Qt::white), 1.0);
        QCOMPARE(qRound(StatusTone::contrast(Qt::white, StatusTone::warning()) * 100), 319);
        QCOMPARE(qRound(StatusTone::contrast(Qt::white, StatusTone::good()) * 100), 377);
    }

    void pairs_data()
    {
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<double>("needed");
        for (const bool dark : {false, true}) {
            const PbxPalette p = PbxPalette::of(dark);
            const QByteArray theme = dark ? "dark " : "light ";
            const auto name = [&theme](const char* what) { return QByteArray(theme + what); };
            // Text on the three surfaces it is put on.
            const std::pair<const char*, QColor> surfaces[] = {
                {"page", p.background()}, {"card", p.card()}, {"subtle fill", p.subtleFill()}};
            for (const auto& [surface, colour] : surfaces) {
                row(name("text on ") + surface, p.text(), colour, Need::Text);
                row(name("secondary text on ") + surface, p.textSecondary(), colour, Need::Text);
                // The accent as the focus ring and the selection.
                row(name("focus ring on ") + surface, p.accent(), colour, Need::Control);
                // The switch on each surface it stands on: the on track, the off outline and
                // knob (the surface shows through an off track), and the ring of the focus.
                row(name("switch track on, on ") + surface, p.switchTrackOn(), colour, Need::Control);
                row(name("switch outline off, on ") + surface, p.switchOutlineOff(), colour, Need::Control);
                row(name("switch knob off, on ") + surface, p.switchKnobOff(), colour, Need::Control);
            }
            // Muted text (hints, time stamps) and links in the accent go on the page and on cards.
            row(name("muted text on page"), p.textMuted(), p.background(), Need::Text);
            row(name("muted text on card"), p.textMuted(), p.card(), Need::Text);
            row(name("link on page"), p.accent(), p.background(), Need::Text);
            row(name("link on card"), p.accent(), p.card(), Need::Text);
            row(name("switch knob on the on track"), p.switchKnobOn(), p.switchTrackOn(), Need::Control);
        }
        // Text on a filled tone (the minimised call bar is green, amber while on hold).
        const std::pair<const char*, QColor> tones[] = {
            {"good", StatusTone::good()},         {"warning", StatusTone::warning()}, {"critical", StatusTone::critical()},
            {"info", StatusTone::info()},         {"accent", StatusTone::accent()}};
        for (const auto& [tone, colour] : tones)
            row(QByteArray("text on the filled ") + tone + " tone", StatusTone::onTone(colour), colour, Need::Text);
    }
    void pairs()
    {
        QFETCH(QColor, fore);
        QFETCH(QColor, back);
        QFETCH(double, needed);
        const double ratio = StatusTone::contrast(fore, back);
        QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1 on %2: %3:1, needs %4:1")
                                                 .arg(fore.name(), back.name())
                                                 .arg(ratio, 0, 'f', 2)
                                                 .arg(needed)));
    }
};

QUORVEX_TEST_MAIN(TestContrast)
#include "tst_contrast.moc"
