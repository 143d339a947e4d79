// The parts of the controller fixture that read the area objects, compiled once into the
// test support library so that a test includes only the areas it uses.

#include "controller/controller_fixture.h"

#include "controller/admin_area.h"
#include "controller/liveops_area.h"
#include "services/rest_reply.h"
#include "services/session_client.h"

#include <QNetworkReply>

namespace quorvex::testing {

void ControllerFixture::countAiSummaryReadsNotified()
{
    QObject::connect(controller->liveOps(), &LiveOpsArea::changed, controller, [this] {
        aiSummaryReadsNotified = service->countOf("GET", QStringLiteral("/api/ai-agents/analytics"));
    });
}

void ControllerFixture::countAnswersTaken()
{
    QNetworkAccessManager* network = controller->context().restSession().client->inner();
    QObject::connect(network, &QNetworkAccessManager::finished, controller, [this](QNetworkReply* reply) {
        // The session client sends every request with its verb as a custom one.
        const QByteArray verb = reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        ++m_answersTaken[QString::fromLatin1(verb) + QLatin1Char(' ') + reply->url().path()];
    });
}

void ControllerFixture::settleRefreshReads()
{
    QTRY_VERIFY(!controller->admin()->pbxHubLoading());
    QTRY_VERIFY(service->countOf("GET", QStringLiteral("/api/dashboard/stats")) >= 1);
    QTRY_VERIFY(service->countOf("GET", QStringLiteral("/api/ai-agents/analytics")) >= 1
                && aiSummaryReadsNotified == service->countOf("GET", QStringLiteral("/api/ai-agents/analytics")));
    QCoreApplication::processEvents();
}

} // namespace quorvex::testing
