#pragma once

// The vendor AI studio's state (UI thread), made with one opening of the sheet and gone
// with it: the form (template, mode, business name, human extension, menu, order webhook
// with its key, live lookup address, calls cap), the templates it fetched, the test and
// launch in flight and the two result boxes. It follows nothing: the business name is read
// from the signed-in user once, as the sheet opens.

#include "models/comms_models.h"
#include "models/record_list_model.h"
#include "screens/screen_state.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

namespace quorvex {

struct VendorAiProvisioning;

class VendorAiStudioSheetState : public quorvex::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY changed)
    Q_PROPERTY(QString menuText READ menuText WRITE setMenuText NOTIFY changed)
    Q_PROPERTY(QString humanExtension READ humanExtension WRITE setHumanExtension NOTIFY changed)
    Q_PROPERTY(QString orderWebhookUrl READ orderWebhookUrl WRITE setOrderWebhookUrl NOTIFY changed)
    // The webhook's key or bearer token: held here only while the sheet is open, shown
    // masked, sent only to the service and never logged.
    Q_PROPERTY(QString vendorKey READ vendorKey WRITE setVendorKey NOTIFY changed)
    Q_PROPERTY(QString lookupUrl READ lookupUrl WRITE setLookupUrl NOTIFY changed)
    Q_PROPERTY(quorvex::RecordListModel* templates READ templates CONSTANT)
    Q_PROPERTY(QString templateKey READ templateKey NOTIFY changed)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY changed)
    Q_PROPERTY(int callsCap READ callsCap NOTIFY changed)
    Q_PROPERTY(bool loadingTemplates READ loadingTemplates NOTIFY changed)
    Q_PROPERTY(bool launching READ launching NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString successText READ successText NOTIFY changed)
    // An address refused by the last test or launch, under its field until it is edited.
    Q_PROPERTY(QString webhookProblem READ webhookProblem NOTIFY changed)
    Q_PROPERTY(QString lookupProblem READ lookupProblem NOTIFY changed)
    Q_PROPERTY(QString capTitle READ capTitle NOTIFY changed)

public:
    explicit VendorAiStudioSheetState(QObject* parent = nullptr);

    QString businessName() const { return m_businessName; }
    void setBusinessName(const QString& text);
    QString menuText() const { return m_menuText; }
    void setMenuText(const QString& text);
    QString humanExtension() const { return m_humanExtension; }
    void setHumanExtension(const QString& text);
    QString orderWebhookUrl() const { return m_orderWebhookUrl; }
    void setOrderWebhookUrl(const QString& text);
    QString vendorKey() const { return m_vendorKey; }
    void setVendorKey(const QString& text);
    QString lookupUrl() const { return m_lookupUrl; }
    void setLookupUrl(const QString& text);
    RecordListModel* templates() { return &m_templates; }
    QString templateKey() const { return m_templateKey; }
    QString mode() const { return m_mode; }
    void setMode(const QString& mode);
    int modeIndex() const { return int(modes().indexOf(m_mode)); }
    int callsCap() const { return m_callsCap; }
    bool loadingTemplates() const { return m_loadingTemplates; }
    bool launching() const { return m_launch.busy(); }
    bool testing() const { return m_test.busy(); }
    QString errorText() const { return m_errorText; }
    QString successText() const { return m_successText; }
    QString webhookProblem() const { return m_webhookProblem; }
    QString lookupProblem() const { return m_lookupProblem; }
    QString capTitle() const { return QStringLiteral("Simultaneous AI Calls Cap: ") + QString::number(m_callsCap); }

    // As the sheet opens: the tenant's name, and the templates fetched (not waited for).
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectTemplate(const quorvex::VendorAiTemplate& item);
    Q_INVOKABLE void setModeIndex(int index);
    // "5" ... "100"; an empty or unknown choice is ignored.
    Q_INVOKABLE void setCallsCap(const QString& value);
    Q_INVOKABLE void testPos();
    Q_INVOKABLE void launch();

    // Rules, tested by table.
    static QStringList modes();
    Q_INVOKABLE static QStringList modeLabels();
    static QString modeWording(const QString& mode);
    static QString launchMessage(const QString& mode);
    // The dropdown's items {"value", "label"}: "5 calls" ... "100 calls".
    Q_INVOKABLE static QVariantList capItems();
    // Empty, or an absolute https address with a host.
    static bool isAcceptedAddress(const QString& text);
    static QString webhookProblemFor(const QString& text);
    static QString lookupProblemFor(const QString& text);
    // What a launch sends, trimmed and defaulted as the service expects.
    static VendorAiProvisioning provisioningFor(const QString& templateKey, const QString& businessName,
                                                const QString& mode, const QString& humanExtension,
                                                const QString& menuText, const QString& orderWebhookUrl,
                                                const QString& vendorKey, const QString& lookupUrl, int callsCap);

Q_SIGNALS:
    // A test's or a launch's answer is in one of the two boxes at the top of the form.
    void resultShown();

private:
    void clearResults();
    // Checks the two addresses; false (with the problem shown) when one is refused.
    bool addressesAccepted(bool lookupToo);

    QString m_businessName;
    QString m_menuText;
    QString m_humanExtension = QStringLiteral("1001");
    QString m_orderWebhookUrl;
    QString m_vendorKey;
    QString m_lookupUrl;
    RecordListModelOf<VendorAiTemplate> m_templates{QByteArrayLiteral("key")};
    QString m_templateKey = QStringLiteral("hotel");
    QString m_mode = QStringLiteral("full_ai");
    int m_callsCap = 25;
    bool m_started = false;
    bool m_loadingTemplates = true;
    QString m_errorText;
    QString m_successText;
    QString m_webhookProblem;
    QString m_lookupProblem;
    ScreenAction m_load{this};
    ScreenAction m_launch{this, {.showsError = true}};
    ScreenAction m_test{this, {.showsError = true}};
};

} // namespace quorvex
