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
    // The one on/off switch of every screen, drawn from the roles so that each part stands
    // out from the card, the subtle fill and the page (3:1 for controls, both themes).
    Q_PROPERTY(QColor switchTrackOn READ switchTrackOn CONSTANT)
    Q_PROPERTY(QColor switchKnobOn READ switchKnobOn CONSTANT)
    Q_PROPERTY(QColor switchOutlineOff READ switchOutlineOff CONSTANT)
    Q_PROPERTY(QColor switchKnobOff READ switchKnobOff CONSTANT)

public:
    bool isDark = false;

    static PbxPalette of(bool dark) { return PbxPalette{dark}; }

    QColor text() const { return pick(0x0F172A, 0xF8FAFC); }
    QColor textSecondary() const { return pick(0x475569, 0xCBD5E1); }
    QColor textMuted() const { return pick(0x64748B, 0x94A3B8); }
    QColor border() const { return pick(0xE2E8F0, 0x334155); }
    QColor subtleFill() const { return pick(0xF1F5F9, 0x1E293B); }
    // The dark accent is a shade lighter than #3B82F6, which reads at 4.48:1 on a dark card
    // (4.58:1 now), under the 4.5:1 text needs.
    QColor accent() const { return pick(0x2563EB, 0x3D84F6); }
    QColor card() const { return pick(0xFFFFFF, 0x151F32); }
    QColor background() const { return pick(0xF8FAFC, 0x0B1120); }

    // On: the accent track with a white knob. Off: no fill, so the surface shows through,
    // with a muted outline and knob.
    QColor switchTrackOn() const { return accent(); }
    QColor switchKnobOn() const { return QColor::fromRgb(0xFFFFFF); }
    QColor switchOutlineOff() const { return textMuted(); }
    QColor switchKnobOff() const { return textMuted(); }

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
    // Text and icons on a fill of this colour: white, or the light theme's text colour where
    // white would read poorly (on the good and warning tones white stays under 4.5:1).
    Q_INVOKABLE static QColor onTone(const QColor& fill);
    // The WCAG 2.1 contrast ratio of two opaque colours (1 to 21).
    static double contrast(const QColor& a, const QColor& b);
};

} // namespace quorvex
