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
        // Created owner-only before QSettings writes it: its saves keep the mode of an
        // existing file, but would create a new one readable by others.
        if (!QFile::exists(path)) {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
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
