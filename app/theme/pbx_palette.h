#pragma once

// The colour roles every screen draws with: the eight palette roles that follow the
// theme's brightness, and the six meaning tones that are the same in both themes.

#include <QColor>
#include <QObject>
#include <QtQmlIntegration>

namespace quorvex {

class PbxPalette {
    Q_GADGET
    QML_VALUE_TYPE(pbxPalette)
    Q_PROPERTY(bool isDark MEMBER isDark)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor subtleFill READ subtleFill CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)

public:
    bool isDark = false;

    static PbxPalette of(bool dark) { return PbxPalette{dark}; }

    QColor text() const { return pick(0x0F172A, 0xF8FAFC); }
    QColor textSecondary() const { return pick(0x475569, 0xCBD5E1); }
    QColor textMuted() const { return pick(0x64748B, 0x94A3B8); }
    QColor border() const { return pick(0xE2E8F0, 0x334155); }
    QColor subtleFill() const { return pick(0xF1F5F9, 0x1E293B); }
    QColor accent() const { return pick(0x2563EB, 0x3B82F6); }
    QColor card() const { return pick(0xFFFFFF, 0x151F32); }
    QColor background() const { return pick(0xF8FAFC, 0x0B1120); }

    bool operator==(const PbxPalette&) const = default;

private:
    QColor pick(QRgb light, QRgb dark) const { return QColor::fromRgb(isDark ? dark : light); }
};

// The meaning colours shared by pills, icons and cards.
class StatusTone : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor good READ good CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor critical READ critical CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor outbound READ outbound CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)

public:
    using QObject::QObject;
    static QColor good() { return QColor::fromRgb(0x059669); }
    static QColor warning() { return QColor::fromRgb(0xD97706); }
    static QColor critical() { return QColor::fromRgb(0xDC2626); }
    static QColor info() { return QColor::fromRgb(0x2563EB); }
    static QColor outbound() { return QColor::fromRgb(0x0284C7); }
    static QColor accent() { return QColor::fromRgb(0x7C3AED); }

    // A tone put on a surface: the colour at the given opacity (fills 0.12, borders 0.28 to 0.35).
    Q_INVOKABLE static QColor tint(const QColor& colour, qreal opacity);
};

} // namespace quorvex
