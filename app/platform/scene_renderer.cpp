#include "platform/scene_renderer.h"

#include <QDir>
#include <QFileInfo>

namespace quorvex {

namespace {

// Mesa's reading of a boolean variable.
bool mesaTrue(const char* name)
{
    const QByteArray v = qgetenv(name).trimmed().toLower();
    return v == "1" || v == "true" || v == "y" || v == "yes";
}

bool hasGraphicsDevice(const QString& deviceDir)
{
    // A kernel graphics driver shows as a DRM node; NVIDIA's own driver may show only its
    // control node.
    const QDir dri(deviceDir + QStringLiteral("/dri"));
    if (!dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files).isEmpty())
        return true;
    return QFileInfo::exists(deviceDir + QStringLiteral("/nvidiactl"));
}

} // namespace

SceneRenderer chooseSceneRenderer(const QString& deviceDir)
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return SceneRenderer::Default;
    if (mesaTrue("LIBGL_ALWAYS_SOFTWARE") || !hasGraphicsDevice(deviceDir))
        return SceneRenderer::Software;
#else
    Q_UNUSED(deviceDir)
#endif
    return SceneRenderer::Default;
}

} // namespace quorvex
