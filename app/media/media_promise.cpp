#include "media/media_promise.h"

#include "media/media_pipeline.h"
#include "media/media_runtime.h"

namespace quorvex::media {

QString PromiseReply::error() const
{
    if (result != GST_PROMISE_RESULT_REPLIED)
        return QStringLiteral("media engine did not answer");
    if (reply && gst_structure_has_field(reply.get(), "error")) {
        GError* error = nullptr;
        gst_structure_get(reply.get(), "error", G_TYPE_ERROR, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        g_clear_error(&error);
        return text;
    }
    return {};
}

DescriptionPtr PromiseReply::description(const char* field) const
{
    GstWebRTCSessionDescription* description = nullptr;
    if (reply)
        gst_structure_get(reply.get(), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    return DescriptionPtr(description);
}

PromiseAwaiter::PromiseAwaiter(QObject* guard, MediaPipeline* pipeline, const char* signal, gpointer arg)
    : m_pipeline(pipeline), m_webrtc(pipeline->webrtc()), m_signal(signal), m_arg(arg), m_state(std::make_shared<State>())
{
    m_state->guard = guard;
    m_state->pipeline = pipeline;
}

void PromiseAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_state->handle = handle;
    auto* holder = new std::shared_ptr<State>(m_state);
    GstPromise* promise = gst_promise_new_with_change_func(&PromiseAwaiter::changed, holder, [](gpointer d) {
        auto* held = static_cast<std::shared_ptr<State>*>(d);
        // Dropped unanswered (webrtcbin went first): resume all the same, so the
        // coroutine ends instead of staying suspended for ever.
        if (!(*held)->scheduled.exchange(true))
            resumeLater(*held);
        delete held;
    });
    m_state->promise = promise;
    m_pipeline->holdPromise(promise);
    g_signal_emit_by_name(m_webrtc, m_signal, m_arg, promise);
    gst_promise_unref(promise);
}

PromiseReply PromiseAwaiter::await_resume() { return std::move(m_state->reply); }

void PromiseAwaiter::changed(GstPromise* promise, gpointer data)
{
    std::shared_ptr<State> state = *static_cast<std::shared_ptr<State>*>(data);
    if (state->scheduled.exchange(true))
        return;
    state->reply.result = gst_promise_wait(promise);
    if (state->reply.result == GST_PROMISE_RESULT_REPLIED) {
        if (const GstStructure* r = gst_promise_get_reply(promise))
            state->reply.reply.reset(gst_structure_copy(r));
    }
    resumeLater(state);
}

void PromiseAwaiter::resumeLater(const std::shared_ptr<State>& state)
{
    toUiThread([state] {
        // The pipeline still holds the promise (it lives at least as long): let it go.
        // Once the pipeline has closed it holds none.
        if (state->pipeline)
            state->pipeline->releasePromise(state->promise);
        // With the guard gone the reply is dropped; the coroutine sees its guard gone and
        // returns.
        if (!state->guard)
            state->reply = {};
        state->handle.resume();
    });
}

} // namespace quorvex::media
