#include "widgets/ui_kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include <cmath>
#include <numbers>

namespace quorvex {

QString UiKit::tenantLogoAddress(const QString& logoUrl)
{
    const QString trimmed = logoUrl.trimmed();
    if (trimmed.isEmpty())
        return {};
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

bool UiKit::copyText(const QString& text)
{
    if (text.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

QString UiKit::clipboardText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

int SplashMath::featureIndex(qreal p) { return std::clamp(int(std::floor(4 * p)), 0, 3); }

int SplashMath::percent(qreal p) { return std::clamp(int(std::lround(100 * p)), 1, 100); }

qreal SplashMath::bob(qreal pulse, bool reduced) { return reduced ? 0 : 5 * std::sin(2 * std::numbers::pi * pulse); }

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
    return easeOutCubic((intro - 0.25) / 0.75);
}

qreal SplashMath::ringOpacity(qreal phase, qreal strength)
{
    return std::clamp(1 - phase, 0.0, 1.0) * 0.42 * strength;
}

qreal SplashMath::wrapPhase(qreal phase) { return phase - std::floor(phase); }

} // namespace quorvex
