/*
 * Does the small computations the QML side calls for: keyboard focus, logo addresses, the
 * clipboard, splash animation and font weights. Two of the focus helpers climb the parent chain:
 * reveal scrolls the Flickables it meets through bringIntoView, and prepareTab has list views
 * finish their layout before orderByPosition restacks their rows. faceWeight gathers the font's
 * weights once and lets nearestFaceWeight choose. The splash functions depend on their arguments
 * alone.
 */
#include "widgets/ui_kit.h"

#include <QClipboard>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvex {

namespace {

// Moves the view of one axis of a Flickable so that [from, to] (content coordinates) is
// in it, as little as possible.
void bringIntoView(QQuickItem* flickable, const char* position, const char* origin, const char* extent, qreal view,
                   qreal from, qreal to)
{
    const qreal origin0 = flickable->property(origin).toReal();
    const qreal extent0 = flickable->property(extent).toReal();
    const qreal now = flickable->property(position).toReal();
    qreal wanted = now;
    // When the range is larger than the view its start wins: with now 0, view 100 and a range of
    // 50 to 250, to - view is 150 but wanted becomes 50.
    if (from < now)
        wanted = from;
    else if (to > now + view)
        wanted = std::min(from, to - view);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    wanted = std::clamp(wanted, origin0, origin0 + std::max<qreal>(0, extent0 - view));
    if (wanted != now)
        flickable->setProperty(position, wanted);
}

} // namespace

void UiKit::reveal(QQuickItem* item, qreal margin)
{
    if (!item)
        return;
    // Goes from the innermost Flickable outwards, so the rectangle mapped for an outer one already
    // includes the scrolling done inside it.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable") || !p->property("interactive").toBool())
            continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        if (p->property("contentHeight").toReal() > p->height())
            bringIntoView(p, "contentY", "originY", "contentHeight", p->height(), r.top() - margin, r.bottom() + margin);
        if (p->property("contentWidth").toReal() > p->width())
            bringIntoView(p, "contentX", "originX", "contentWidth", p->width(), r.left() - margin, r.right() + margin);
    }
}

void UiKit::orderByPosition(QQuickItem* parent)
{
    if (!parent)
        return;
    QList<QQuickItem*> children = parent->childItems();
    // Stable, so children at the same position keep their present order.
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem* a, const QQuickItem* b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return a->x() < b->x();
    });
    for (qsizetype i = 1; i < children.size(); ++i)
        children[i]->stackAfter(children[i - 1]);
}

void UiKit::prepareTab(QQuickItem* item)
{
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!p->inherits("QQuickItemView"))
            continue;
        // Has to come before the sorting, since the pending layout can still create or move rows.
        p->ensurePolished();
        orderByPosition(p->property("contentItem").value<QQuickItem*>());
    }
}

QString UiKit::tenantLogoAddress(const QString& logoUrl)
{
    const QString trimmed = logoUrl.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Strict mode rejects malformed text instead of repairing it. The host test also drops
    // relative addresses such as "logo.png".
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return {};
    return trimmed;
}

QString UiKit::confirmDeleteTitle(const QString& action, const QString& what)
{
    return action + QLatin1Char(' ') + what + QLatin1Char('?');
}

void UiKit::release(QObject* popup)
{
    // Deferred to the event loop, so the popup may call this from its own handler.
    if (popup)
        popup->deleteLater();
}

bool UiKit::copyText(const QString& text)
{
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

QString UiKit::clipboardText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

// p = 1 gives 4, which the clamp brings back to 3.
int SplashMath::featureIndex(qreal p) { return std::clamp(int(std::floor(4 * p)), 0, 3); }

int SplashMath::percent(qreal p) { return std::clamp(int(std::lround(100 * p)), 1, 100); }

qreal SplashMath::bob(qreal pulse, bool reduced) { return reduced ? 0 : 5 * std::sin(2 * std::numbers::pi * pulse); }

// With driftY this traces an ellipse: (18, 0) at pulse 0, (0, 14) at 0.25.
qreal SplashMath::driftX(qreal pulse, bool reduced) { return reduced ? 0 : 18 * std::cos(2 * std::numbers::pi * pulse); }

qreal SplashMath::driftY(qreal pulse, bool reduced) { return reduced ? 0 : 14 * std::sin(2 * std::numbers::pi * pulse); }

qreal SplashMath::easeOutCubic(qreal x)
{
    x = std::clamp(x, 0.0, 1.0);
    return 1 - std::pow(1 - x, 3);
}

qreal SplashMath::markProgress(qreal intro, bool reduced) { return reduced ? 1.0 : easeOutCubic(intro); }

qreal SplashMath::textOpacity(qreal intro)
{
    if (intro <= 0.25)
        return 0;
    // Rescales the rest of the intro to 0 to 1: 0.625 becomes 0.5, which eases to 0.875.
    return easeOutCubic((intro - 0.25) / 0.75);
}

qreal SplashMath::ringOpacity(qreal phase, qreal strength)
{
    return std::clamp(1 - phase, 0.0, 1.0) * 0.42 * strength;
}

// Works for negatives too: -0.25 becomes 0.75.
qreal SplashMath::wrapPhase(qreal phase) { return phase - std::floor(phase); }

int UiKit::nearestFaceWeight(int weight, const QList<int>& faces)
{
    // With no faces the request comes back unchanged.
    int best = weight;
    int bestDistance = -1;
    for (int face : faces) {
        const int distance = std::abs(face - weight);
        // Ties go to the lighter face up to 500 and to the heavier one above, as CSS does.
        const bool closer = bestDistance < 0 || distance < bestDistance
                            || (distance == bestDistance && (weight > QFont::Medium ? face > best : face < best));
        if (closer) {
            best = face;
            bestDistance = distance;
        }
    }
    // With only a 400 face, a request for 600 finds 400 but is returned as 600.
    if ((weight >= QFont::DemiBold) != (best >= QFont::DemiBold))
        return weight;
    return best;
}

int UiKit::faceWeight(int weight)
{
    // Filled on the first call and kept, so the application font must be set before then.
    static const QList<int> faces = [] {
        QList<int> weights;
        const QString family = QFontInfo(QGuiApplication::font()).family();
        for (const QString& style : QFontDatabase::styles(family)) {
            if (!QFontDatabase::italic(family, style))
                weights.append(QFontDatabase::weight(family, style));
        }
        return weights;
    }();
    return nearestFaceWeight(weight, faces);
}

} // namespace quorvex
