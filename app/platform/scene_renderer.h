#pragma once

#include <QString>

namespace quorvex {

// Which of Qt Quick's renderers draws the windows.
enum class SceneRenderer {
    Default, // Qt's own choice: OpenGL on Linux
    Software,
};

// Without a graphics device, Qt's OpenGL path runs on Mesa's llvmpipe, which compiles a
// program for each material and blend state the screens draw and keeps it: tens of MiB
// and a slower first frame. Qt Quick's software renderer draws the same screens (the
// tests and screenshots render with it) far more cheaply there. A renderer the user names
// (QT_QUICK_BACKEND or its older name QMLSCENE_DEVICE, QSG_RHI_BACKEND) stands. `deviceDir`
// is /dev but in tests.
SceneRenderer chooseSceneRenderer(const QString& deviceDir = QStringLiteral("/dev"));

} // namespace quorvex
