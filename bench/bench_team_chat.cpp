// The staff chat's room view (TeamChatView) over a room of 10,000 messages, drawn in an
// offscreen window: how many bubbles exist while the list is scrolled from its newest
// message to its oldest, what one incoming message does to the list's model (rows
// inserted against resets), and how busy the UI thread is while 50 realtime events a
// second (typing, reads and messages in turn) arrive for ten seconds. The events reach the
// sheet's state through its realtime path (`onEvent`), as the socket's feed delivers them;
// with no controller nothing is requested. A small program, run by hand:
//   QML_IMPORT_PATH=build/qml QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/bench/bench_team_chat

#include "bench/bench_support.h"
#include "screens/team/team_chat_sheet_state.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

using namespace quorvex;
using bench::waitUntil;

namespace {

const int kMessages = qEnvironmentVariableIntValue("BENCH_MESSAGES") > 0 ? qEnvironmentVariableIntValue("BENCH_MESSAGES") : 10000;
const char* const kRoom = "room_bench";

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

Json message(int n)
{
    const bool mine = n % 3 == 0;
    const int minute = n % 60;
    const int hour = (n / 60) % 24;
    char at[32];
    std::snprintf(at, sizeof at, "2026-07-%02dT%02d:%02d:00Z", 1 + (n / 1440) % 28, hour, minute);
    return Json{{"id", "m" + std::to_string(n)},
                {"room_id", kRoom},
                {"kind", "user"},
                {"sender_id", mine ? "usr_agent" : "usr_priya"},
                {"sender_name", mine ? "Sam Agent" : "Priya Shah"},
                {"body", n % 7 == 0 ? "A longer line that wraps inside the bubble at this width, about a patient's crown shade and the lab's answer."
                                    : "Chair " + std::to_string(n % 9) + " is free."},
                {"created_at", at}};
}

Json event(const char* name, Json data) { return Json{{"event", name}, {"data", std::move(data)}}; }

void collectBubbles(QQuickItem* item, int& count)
{
    if (item->objectName() == QLatin1String("teamChatBubble"))
        ++count;
    for (QQuickItem* child : item->childItems())
        collectBubbles(child, count);
}

int bubbles(QQuickWindow* window)
{
    int count = 0;
    collectBubbles(window->contentItem(), count);
    return count;
}

QQuickItem* findNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findNamed(child, name))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TeamChatSheetState chat;
    chat.openRoom(TeamChatRoom::fromJson(Json{{"id", kRoom}, {"kind", "group"}, {"name", "Front desk"}}));

    // The room's history, as pages of the Part's cursor would leave it: oldest first.
    QElapsedTimer fill;
    fill.start();
    for (int n = 0; n < kMessages; ++n)
        chat.onEvent(event("team:message", Json{{"room_id", kRoom}, {"message", message(n)}}));
    std::printf("history of %d messages into the state: %lld ms\n", int(chat.messages().size()), fill.elapsed());

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quorvex\nWindow { id: w; width: 720; height: 900; visible: true\n"
                      " required property TeamChatSheetState chat\n"
                      " TeamChatView { anchors.fill: parent; chat: w.chat } }",
                      QUrl());
    QElapsedTimer open;
    open.start();
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{"chat", QVariant::fromValue(&chat)}}));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickItem* list = findNamed(window->contentItem(), QStringLiteral("teamChatMessages"));
    Q_EMIT chat.scrollToEndRequested();
    waitUntil([&] { return list && list->property("atYEnd").toBool() && bubbles(window) > 0; }, 10000);
    waitUntil([] { return false; }, 300);
    std::printf("view opened at the newest message: %lld ms, %d bubbles exist\n", open.elapsed(), bubbles(window));

    // Scrolled from the newest message to the oldest, a screen at a time.
    int most = 0;
    int steps = 0;
    QElapsedTimer scroll;
    scroll.start();
    const double scrollCpu = threadCpuMs();
    while (!list->property("atYBeginning").toBool() && steps < 20000) {
        list->setProperty("contentY", list->property("contentY").toReal() - list->height() * 0.9);
        QCoreApplication::processEvents();
        // The bubbles the list let go are deleted later, which outside an event loop (this
        // program has none running) would never come: they would stay, each still bound to
        // the state, and every event after would wake them all. The app's loop deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        most = std::max(most, bubbles(window));
        ++steps;
    }
    std::printf("scrolled through in %d steps: %lld ms (UI thread %.0f ms), at most %d bubbles at once\n", steps,
                scroll.elapsed(), threadCpuMs() - scrollCpu, most);

    // One incoming message at the end.
    Q_EMIT chat.scrollToEndRequested();
    waitUntil([&] { return list->property("atYEnd").toBool(); }, 10000);
    int inserted = 0;
    int resets = 0;
    QObject::connect(chat.messagesModel(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted += last - first + 1;
    });
    QObject::connect(chat.messagesModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QElapsedTimer one;
    one.start();
    chat.onEvent(event("team:message", Json{{"room_id", kRoom}, {"message", message(kMessages)}}));
    QCoreApplication::processEvents();
    std::printf("one incoming message: %lld ms, %d row inserted, %d resets\n", one.elapsed(), inserted, resets);

    // Each kind of event alone: the UI thread's time for one, the view following.
    for (const char* kind : {"team:typing", "team:read", "team:message"}) {
        const double before = threadCpuMs();
        for (int i = 0; i < 20; ++i) {
            Json data{{"room_id", kRoom}, {"user_id", "usr_priya"}, {"name", "Priya Shah"}, {"at", "2026-07-28T23:59:00Z"}};
            if (std::string(kind) == "team:message")
                data["message"] = message(kMessages * 2 + i);
            chat.onEvent(event(kind, data));
            QCoreApplication::processEvents();
        }
        std::printf("%s: %.1f ms each\n", kind, (threadCpuMs() - before) / 20);
    }

    // 50 events a second for ten seconds: typing, reads and messages in turn.
    int sent = 0;
    QTimer feed;
    feed.setInterval(20);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const int n = kMessages + 1 + sent;
        switch (sent % 3) {
        case 0:
            chat.onEvent(event("team:typing", Json{{"room_id", kRoom}, {"user_id", "usr_priya"}, {"name", "Priya Shah"}}));
            break;
        case 1:
            chat.onEvent(event("team:read", Json{{"room_id", kRoom}, {"user_id", "usr_priya"}, {"at", "2026-07-28T23:59:00Z"}}));
            break;
        default:
            chat.onEvent(event("team:message", Json{{"room_id", kRoom}, {"message", message(n)}}));
        }
        ++sent;
    });
    inserted = 0;
    resets = 0;
    QElapsedTimer load;
    load.start();
    const double loadCpu = threadCpuMs();
    feed.start();
    waitUntil([&] { return load.elapsed() >= 10000; }, 11000);
    feed.stop();
    const double busy = threadCpuMs() - loadCpu;
    std::printf("%d events in %lld ms: UI thread busy %.0f ms (%.1f %%), %d rows inserted, %d resets\n", sent, load.elapsed(), busy,
                100.0 * busy / double(load.elapsed()), inserted, resets);
    return 0;
}
