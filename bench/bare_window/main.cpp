// The floor that bench_startup measures the program against: a Qt Quick window built as a
// program of its own that links Qt Quick alone (the controls come in as QML imports at run
// time), as any Qt Quick program of this kind has to load at least.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace {

constexpr char kWindow[] = R"(import QtQuick
import QtQuick.Controls.Basic
ApplicationWindow {
    width: 1180
    height: 780
    visible: true
    title: "Bare"
    color: "#f6f7f9"
    header: Button { text: "Sign in" }
    ListView {
        anchors.fill: parent
        model: 40
        delegate: ItemDelegate {
            required property int index
            width: ListView.view.width
            text: "Row " + index
        }
    }
}
)";

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kWindow));
    return engine.rootObjects().isEmpty() ? 3 : app.exec();
}
