#include "platform/scene_renderer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    // A kernel graphics driver shows as a DRM node (one this user may not open is no use to
    // Mesa); NVIDIA's own driver may show only its control node.
    const QDir dri(deviceDir + QStringLiteral("/dri"));
    const QFileInfoList nodes =
        dri.entryInfoList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files);
    if (std::any_of(nodes.begin(), nodes.end(), [](const QFileInfo& node) { return node.isReadable(); }))
        return true;
    return QFileInfo::exists(deviceDir + QStringLiteral("/nvidiactl"));
}

} // namespace

SceneRenderer chooseSceneRenderer(const QString& deviceDir)
{
#ifdef Q_OS_LINUX
    for (const char* named : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"}) {
        if (!qEnvironmentVariableIsEmpty(named))
            return SceneRenderer::Default;
    }
    if (mesaTrue("LIBGL_ALWAYS_SOFTWARE") || !hasGraphicsDevice(deviceDir))
        return SceneRenderer::Software;
#else
    Q_UNUSED(deviceDir)
#endif
    return SceneRenderer::Default;
}

} // namespace quorvex
