#include "services/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

namespace quorvex {

namespace {
std::unique_ptr<QSettings>& holder()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

void restrictToOwner(const QString& path)
{
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

QString Preferences::filePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + QStringLiteral("/preferences.ini");
}

QSettings& Preferences::store()
{
    auto& s = holder();
    if (!s) {
        const QString path = filePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        s = std::make_unique<QSettings>(path, QSettings::IniFormat);
        restrictToOwner(path);
    }
    return *s;
}

void Preferences::sync()
{
    store().sync();
    restrictToOwner(filePath());
}

void Preferences::reopen()
{
    if (holder())
        holder()->sync();
    holder().reset();
}

} // namespace quorvex
