#pragma once

#include "media/gst_ptr.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <coroutine>
#include <memory>

namespace quorvex::media {

// What a webrtcbin promise answered.
struct PromiseReply {
    GstPromiseResult result = GST_PROMISE_RESULT_INTERRUPTED;
    StructurePtr reply; // a copy of the reply, when there was one

    // The error text, "" when webrtcbin replied without an error.
    QString error() const;
    // The session description under `field` ("offer", "answer"); null when absent.
    DescriptionPtr description(const char* field) const;
};

class MediaPipeline;

// Awaits one webrtcbin action signal that answers through a GstPromise
// ("create-offer", "set-remote-description", "get-stats" ...). webrtcbin answers on its
// own thread; the coroutine resumes on the UI thread, exactly once: with the reply
// dropped when `guard` is gone, the pipeline was closed first (it interrupts the
// promise) or webrtcbin dropped the promise, so the caller checks its guard after every
// await. Nothing waits on the promise itself.
class PromiseAwaiter {
public:
    PromiseAwaiter(QObject* guard, MediaPipeline* pipeline, const char* signal, gpointer arg = nullptr);

    // Without a webrtcbin (the session closed) nothing is asked: the reply is empty at once.
    bool await_ready() const noexcept { return m_webrtc == nullptr; }
    void await_suspend(std::coroutine_handle<> handle);
    PromiseReply await_resume();

private:
    struct State {
        QPointer<QObject> guard;
        QPointer<MediaPipeline> pipeline; // holds the promise until the answer is here
        GstPromise* promise = nullptr;    // only to name it to the pipeline
        std::coroutine_handle<> handle;
        PromiseReply reply;
        std::atomic<bool> scheduled{false};
    };
    static void changed(GstPromise* promise, gpointer data);
    static void resumeLater(const std::shared_ptr<State>& state);

    MediaPipeline* m_pipeline;
    GstElement* m_webrtc;
    const char* m_signal;
    gpointer m_arg;
    std::shared_ptr<State> m_state;
};

} // namespace quorvex::media
