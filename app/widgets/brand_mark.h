#pragma once

// The product mark painted in code: a blue rounded square, a white handset and three
// green sound waves that appear one after another as `progress` runs from 0 to 1.

#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace quorvex {

class BrandMarkPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit BrandMarkPainter(QQuickItem* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    void paint(QPainter* painter) override;

    // Paints the mark into the square of the shorter side of `area`, from its top-left.
    static void paintMark(QPainter* painter, const QSizeF& area, qreal progress);
    // Opacity of wave i (0 to 2) at a drawing progress.
    static qreal waveOpacity(int wave, qreal progress);

Q_SIGNALS:
    void progressChanged();

private:
    qreal m_progress = 1.0;
};

} // namespace quorvex
