#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quorvex::testing {

// One RFC 4475 torture message as a WebSocket frame carries it. The files are in
// shared/testdata/sip-torture beside the clone, or below QUORVEX_SHARED_DIR.
inline QByteArray sipTortureMessage(const QString& name)
{
    const QString shared = qEnvironmentVariable("QUORVEX_SHARED_DIR", QStringLiteral(QUORVEX_SOURCE_DIR "/../shared"));
    QFile f(shared + QStringLiteral("/testdata/sip-torture/") + name + QStringLiteral(".dat"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    // baddn's file stops after its last header line. A frame is one whole message, so
    // it is framed with the end of its headers: what is refused must be the display
    // name, not the missing blank line.
    if (!data.contains("\r\n\r\n"))
        data += "\r\n";
    return data;
}

} // namespace quorvex::testing
