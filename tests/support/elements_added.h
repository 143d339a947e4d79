#pragma once

// A test's way to reach the elements a media session builds inside its pipeline: runs
// `added` for every element put into any bin of the process while it lives (on the thread
// that adds it).

#include <gst/gst.h>

#include <functional>

namespace quorvex::testing {

class ElementsAdded {
public:
    explicit ElementsAdded(std::function<void(GstElement*)> added)
        : m_added(std::move(added))
    {
        m_signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &ElementsAdded::hook, this, nullptr);
    }
    ~ElementsAdded() { g_signal_remove_emission_hook(m_signal, m_hook); }
    ElementsAdded(const ElementsAdded&) = delete;
    ElementsAdded& operator=(const ElementsAdded&) = delete;

    // Whether `element` was made by the factory named `factory`.
    static bool madeBy(GstElement* element, const char* factory)
    {
        GstElementFactory* f = gst_element_get_factory(element);
        return f && g_str_equal(GST_OBJECT_NAME(f), factory);
    }

private:
    static gboolean hook(GSignalInvocationHint*, guint, const GValue* params, gpointer self)
    {
        if (auto* element = GST_ELEMENT(g_value_get_object(&params[1])))
            static_cast<ElementsAdded*>(self)->m_added(element);
        return TRUE;
    }
    std::function<void(GstElement*)> m_added;
    guint m_signal = 0;
    gulong m_hook = 0;
};

} // namespace quorvex::testing
