// The parts of the controller fixture that read the area objects, compiled once into the
// test support library so that a test includes only the areas it uses.

#include "controller/controller_fixture.h"

#include "controller/admin_area.h"
#include "controller/liveops_area.h"

namespace quorvex::testing {

void ControllerFixture::countAiSummaryReadsNotified()
{
    QObject::connect(controller->liveOps(), &LiveOpsArea::changed, controller, [this] {
        aiSummaryReadsNotified = service->countOf("GET", QStringLiteral("/api/ai-agents/analytics"));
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
