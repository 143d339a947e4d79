#pragma once

// A QR code of a text: encoded by libqrencode, painted module by module on whole pixels
// so that a camera reads it as sharply as the screen allows (UI thread).

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration>

#include <vector>

namespace quorvex {

// The modules of one QR symbol, row by row; `size` 0 when the text could not be encoded.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;

    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
    // Byte mode, the smallest version that holds the text at that error correction
    // level ('L', 'M', 'Q' or 'H'; anything else reads as 'M').
    static QrMatrix encode(const QString& text, QChar level = QLatin1Char('M'));
};

class QrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
    // "L", "M" (the default), "Q" or "H".
    Q_PROPERTY(QString errorCorrection READ errorCorrection WRITE setErrorCorrection NOTIFY textChanged)

public:
    explicit QrCode(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString errorCorrection() const { return QString(m_level); }
    void setErrorCorrection(const QString& level);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    int modules() const { return m_matrix.size; }
    const QrMatrix& matrix() const { return m_matrix; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void colorChanged();

private:
    QString m_text;
    QChar m_level = QLatin1Char('M');
    QColor m_color = Qt::black;
    QrMatrix m_matrix;
};

} // namespace quorvex
