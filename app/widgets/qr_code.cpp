/*
 * Turns a text into a square grid of modules with libqrencode and paints that grid at the item's
 * size. The text and level setters encode at once, so painting only reads the finished matrix,
 * while the colour setter merely asks for a repaint. A matrix of size 0 means there is nothing to
 * show, and painting then leaves the item empty.
 */
#include "widgets/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace quorvex {

QrMatrix QrMatrix::encode(const QString& text, QChar level)
{
    QRecLevel ec = QR_ECLEVEL_M;
    if (level == QLatin1Char('L'))
        ec = QR_ECLEVEL_L;
    else if (level == QLatin1Char('Q'))
        ec = QR_ECLEVEL_Q;
    else if (level == QLatin1Char('H'))
        ec = QR_ECLEVEL_H;
    // Size 0 until the encode succeeds: an empty text and a failed encode, such as a text too long
    // for the largest symbol, both return it like this.
    QrMatrix matrix;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return matrix;
    // Byte mode keeps the text exactly as given (the otpauth URI's case and symbols).
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, ec),
        &QRcode_free);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0; // the lowest bit is the module's colour
    return matrix;
}

QrCode::QrCode(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCode::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_matrix = QrMatrix::encode(text, m_level);
    Q_EMIT textChanged();
    update();
}

void QrCode::setErrorCorrection(const QString& level)
{
    // Just the first character counts, in either case: "quartile" selects Q. A letter outside the
    // four is stored and read back as given, though the encoder treats it as M.
    const QChar chosen = level.isEmpty() ? QLatin1Char('M') : level.at(0).toUpper();
    if (m_level == chosen)
        return;
    m_level = chosen;
    m_matrix = QrMatrix::encode(m_text, m_level);
    Q_EMIT textChanged();
    update();
}

void QrCode::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void QrCode::paint(QPainter* painter)
{
    if (m_matrix.size == 0)
        return;
    // Whole pixels per module, the symbol centred in what is left.
    const int side = int(std::min(width(), height()));
    // A side of 100 pixels and 29 modules give a step of 3, 87 pixels drawn and a margin of 6.
    const int step = std::max(1, side / m_matrix.size);
    const int drawn = step * m_matrix.size;
    const int left = int(width() - drawn) / 2;
    const int top = int(height() - drawn) / 2;
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < m_matrix.size; ++y) {
        // Runs of dark modules on a row as one rectangle each.
        int x = 0;
        while (x < m_matrix.size) {
            if (!m_matrix.at(x, y)) {
                ++x;
                continue;
            }
            // The run covers start up to, but not including, x: dark modules 0 to 6 become one
            // rectangle 7 steps wide.
            const int start = x;
            while (x < m_matrix.size && m_matrix.at(x, y))
                ++x;
            painter->fillRect(left + start * step, top + y * step, (x - start) * step, step, m_color);
        }
    }
}

} // namespace quorvex
