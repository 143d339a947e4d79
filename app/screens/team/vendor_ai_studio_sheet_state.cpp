/*
 * Keeps the sheet's form and runs its three requests: the template fetch, the webhook test and the
 * launch. The setters emit changed() only for a value that differs. start() fills in what the
 * sheet opens with. testPos() and launch() then take the same path: drop the old results, check
 * the addresses, copy the fields into an asynchronous action and put its answer in the error or
 * the success text. The static functions at the end work from their arguments alone, so they need
 * neither a controller nor an open sheet.
 */
#include "screens/team/vendor_ai_studio_sheet_state.h"

#include "controller/ai_area.h"
#include "controller/api_service.h"

#include "models/input_rules.h"

#include <QVariantMap>

namespace quorvex {

namespace {

// The dropdown in capItems() and the check in setCallsCap() both read this list, so a cap added
// here is offered and accepted at once.
const QList<int> kCaps{5, 10, 25, 50, 100};

// Stores a field's text; whether it changed.
bool store(QString& field, const QString& text)
{
    // Equal text ends here without a signal, so a bound input that writes back what it was just
    // given does not set off another round.
    if (field == text)
        return false;
    field = text;
    return true;
}

} // namespace

VendorAiStudioSheetState::VendorAiStudioSheetState(QObject* parent)
    : ScreenState(parent)
{
}

void VendorAiStudioSheetState::setBusinessName(const QString& text)
{
    if (store(m_businessName, text))
        Q_EMIT changed();
}

void VendorAiStudioSheetState::setMenuText(const QString& text)
{
    if (store(m_menuText, text))
        Q_EMIT changed();
}

void VendorAiStudioSheetState::setHumanExtension(const QString& text)
{
    if (store(m_humanExtension, text))
        Q_EMIT changed();
}

void VendorAiStudioSheetState::setOrderWebhookUrl(const QString& text)
{
    // The refusal belonged to the old text, so it goes before the signal, and listeners see the
    // new address and the cleared problem together. The error box is left as it is.
    if (store(m_orderWebhookUrl, text)) {
        m_webhookProblem.clear();
        Q_EMIT changed();
    }
}

void VendorAiStudioSheetState::setVendorKey(const QString& text)
{
    if (store(m_vendorKey, text))
        Q_EMIT changed();
}

void VendorAiStudioSheetState::setLookupUrl(const QString& text)
{
    if (store(m_lookupUrl, text)) {
        m_lookupProblem.clear();
        Q_EMIT changed();
    }
}

void VendorAiStudioSheetState::setMode(const QString& mode)
{
    // Keeps m_mode one of modes(), which is why modeIndex() finds it and does not return -1.
    if (!modes().contains(mode) || mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

void VendorAiStudioSheetState::setModeIndex(int index)
{
    const QStringList all = modes();
    // An index of -1, as a picker without a choice reports, or one past the end changes nothing.
    // Index 1 becomes "hybrid" and goes on through setMode().
    if (index >= 0 && index < all.size())
        setMode(all.at(index));
}

void VendorAiStudioSheetState::setCallsCap(const QString& value)
{
    bool ok = false;
    const int cap = value.toInt(&ok);
    // "" and "abc" fail the conversion, "30" converts but is not in kCaps, and "50" is stored
    // unless it is already the cap.
    if (!ok || !kCaps.contains(cap) || cap == m_callsCap)
        return;
    m_callsCap = cap;
    Q_EMIT changed();
}

void VendorAiStudioSheetState::start()
{
    QuorvexController* c = controller();
    // A second call does nothing. A call without a controller returns before m_started is set, so
    // a later call can still do the work.
    if (m_started || !c)
        return;
    m_started = true;
    // With no signed-in user the name keeps its value. If it is still blank at launch,
    // provisioningFor() fills it in.
    if (c->user())
        m_businessName = c->user()->tenantName;
    // Sent before the fetch begins, so the business name shows without waiting for the templates.
    Q_EMIT changed();
    const bool started = m_load.run([area = ai()] { return area->fetchVendorAiTemplates(); },
                                    [this](QList<VendorAiTemplate> templates) {
                                        m_loadingTemplates = false;
                                        // The first template becomes the chosen one in place of
                                        // the initial "hotel". An empty list keeps the key and the
                                        // menu as they are.
                                        if (!templates.isEmpty()) {
                                            m_templateKey = templates.constFirst().key;
                                            // A menu the user typed meanwhile stays.
                                            if (m_menuText.isEmpty())
                                                m_menuText = templates.constFirst().sampleMenu;
                                        }
                                        // Must come last: the move gives the list away, and the
                                        // lines above still read its first entry.
                                        m_templates.setRecords(std::move(templates));
                                    });
    // Apart from the callback, this is the one place that ends the loading state. Without it a
    // fetch that did not start would show as loading for good.
    if (!started) {
        m_loadingTemplates = false;
        Q_EMIT changed();
    }
}

void VendorAiStudioSheetState::selectTemplate(const VendorAiTemplate& item)
{
    // The template's menu replaces the field, also a typed one, also with an empty sample.
    m_templateKey = item.key;
    m_menuText = item.sampleMenu;
    // Emitted without a comparison: choosing the same template again is a way to get its sample
    // menu back after edits.
    Q_EMIT changed();
}

void VendorAiStudioSheetState::clearResults()
{
    // The problems under the two fields are not touched here, as addressesAccepted() sets both
    // anew right after.
    m_errorText.clear();
    m_successText.clear();
}

bool VendorAiStudioSheetState::addressesAccepted(bool lookupToo)
{
    // Both problems are worked out on each call. With lookupToo false the lookup one is emptied,
    // so a webhook test also removes a lookup refusal left by an earlier launch.
    m_webhookProblem = webhookProblemFor(m_orderWebhookUrl);
    m_lookupProblem = lookupToo ? lookupProblemFor(m_lookupUrl) : QString();
    // The box holds one text. When both addresses are refused it shows the webhook's, while each
    // field still has its own problem.
    if (!m_webhookProblem.isEmpty())
        m_errorText = m_webhookProblem;
    else if (!m_lookupProblem.isEmpty())
        m_errorText = m_lookupProblem;
    return m_webhookProblem.isEmpty() && m_lookupProblem.isEmpty();
}

void VendorAiStudioSheetState::testPos()
{
    if (testing())
        return;
    clearResults();
    // A blank address is the controller's to answer; one that is not https is refused here.
    if (!addressesAccepted(false)) {
        // No action runs on this path, so the new problem texts have to be announced here.
        Q_EMIT changed();
        return;
    }
    // The fields are copied now, so typing while the test runs does not alter the request. The
    // template key serves as the category.
    m_test.run([area = ai(), key = m_vendorKey, category = m_templateKey, url = m_orderWebhookUrl] {
        return area->testVendorOrderWebhook(key, category, url);
    },
               [this](VendorWebhookTest result) {
                   if (result.ok)
                       m_successText = result.message;
                   else
                       m_errorText = result.message;
                   // Comes after the text is set, so a handler that scrolls to the box finds the
                   // answer in it.
                   Q_EMIT resultShown();
               });
}

void VendorAiStudioSheetState::launch()
{
    if (launching())
        return;
    clearResults();
    // Unlike the test, a launch also sends the lookup address, so that one is checked too.
    if (!addressesAccepted(true)) {
        Q_EMIT changed();
        return;
    }
    const VendorAiProvisioning setup = provisioningFor(m_templateKey, m_businessName, m_mode, m_humanExtension,
                                                       m_menuText, m_orderWebhookUrl, m_vendorKey, m_lookupUrl,
                                                       m_callsCap);
    // The mode is captured on its own so that the success message names the mode that was sent,
    // even if the user has picked another one since.
    m_launch.run([area = ai(), setup] { return area->provisionVendorAi(setup); },
                 [this, mode = m_mode](std::optional<QString> error) {
                     // No value means success. After an error the form stays filled, the key
                     // included, for another try.
                     if (error) {
                         m_errorText = *error;
                     } else {
                         // The key went to the service: it is not kept on screen.
                         m_vendorKey.clear();
                         m_successText = launchMessage(mode);
                     }
                     Q_EMIT resultShown();
                 });
}

// ---- rules ------------------------------------------------------------------------------

QStringList VendorAiStudioSheetState::modes()
{
    // The order is shared with modeLabels(): a label's position is the index that setModeIndex()
    // and modeIndex() use. Change both lists together.
    return {QStringLiteral("full_ai"), QStringLiteral("hybrid"), QStringLiteral("human_first")};
}

QStringList VendorAiStudioSheetState::modeLabels()
{
    return {QStringLiteral("Total AI"), QStringLiteral("AI + Human"), QStringLiteral("Real Human")};
}

QString VendorAiStudioSheetState::modeWording(const QString& mode)
{
    // These names are longer than the picker's labels: "hybrid" is "AI + Human" there and "AI +
    // Human Handoff" here. Any unknown mode reads as "Total AI".
    if (mode == QLatin1String("hybrid"))
        return QStringLiteral("AI + Human Handoff");
    if (mode == QLatin1String("human_first"))
        return QStringLiteral("Real Human First");
    return QStringLiteral("Total AI");
}

QString VendorAiStudioSheetState::launchMessage(const QString& mode)
{
    return QStringLiteral("Vendor AI launched in ") + modeWording(mode) + QStringLiteral(" mode! Menu & API synced.");
}

QVariantList VendorAiStudioSheetState::capItems()
{
    QVariantList items;
    // The value is text because setCallsCap() takes text: 5 becomes {"5", "5 calls"}.
    for (int cap : kCaps)
        items << QVariantMap{{QStringLiteral("value"), QString::number(cap)},
                             {QStringLiteral("label"), QString::number(cap) + QStringLiteral(" calls")}};
    return items;
}

bool VendorAiStudioSheetState::isAcceptedAddress(const QString& text)
{
    // Both addresses may stay empty.
    return text.trimmed().isEmpty() || input_rules::isHttpsAddress(text);
}

QString VendorAiStudioSheetState::webhookProblemFor(const QString& text)
{
    // Empty text stands for no problem, and addressesAccepted() tests for just that.
    return isAcceptedAddress(text) ? QString() : input_rules::kWebhookAddressProblem;
}

QString VendorAiStudioSheetState::lookupProblemFor(const QString& text)
{
    return isAcceptedAddress(text) ? QString() : input_rules::kLookupAddressProblem;
}

VendorAiProvisioning VendorAiStudioSheetState::provisioningFor(const QString& templateKey, const QString& businessName,
                                                               const QString& mode, const QString& humanExtension,
                                                               const QString& menuText, const QString& orderWebhookUrl,
                                                               const QString& vendorKey, const QString& lookupUrl,
                                                               int callsCap)
{
    VendorAiProvisioning setup;
    setup.templateKey = templateKey;
    // Trimmed before the test for emptiness, so a name of spaces also becomes "Our Business". The
    // extension below follows the same order.
    setup.businessName = businessName.trimmed();
    if (setup.businessName.isEmpty())
        setup.businessName = QStringLiteral("Our Business");
    setup.mode = mode;
    setup.humanExtension = humanExtension.trimmed();
    if (setup.humanExtension.isEmpty())
        setup.humanExtension = QStringLiteral("1001");
    // The menu goes as typed.
    setup.menuText = menuText;
    setup.orderWebhookUrl = orderWebhookUrl.trimmed();
    setup.orderWebhookKey = vendorKey.trimmed();
    setup.customDataUrl = lookupUrl.trimmed();
    // Taken as given: the limit to the values of kCaps is kept by setCallsCap(), not here.
    setup.maxConcurrentCalls = callsCap;
    return setup;
}

} // namespace quorvex
