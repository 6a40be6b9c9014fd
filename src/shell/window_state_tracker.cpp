/*
 * Follows one GtkWindow through its signals and keeps the latest state in m_state, so that the
 * state can still be written when the window is destroyed. attach() restores the saved state first
 * and connects the handlers afterwards; the configure and window-state handlers then call
 * refresh(), and the destroy handler writes the result and deletes the tracker. save() and
 * restore() serve requests in between, through the same file.
 */
#include "shell/window_state_tracker.hpp"

#include "infra/app_error.hpp"
#include "infra/log.hpp"

namespace tolvane::shell {
namespace {

constexpr const char* TRACKER_KEY = "tolvane-window-state";

// Nothing saved yet: an empty set, not an error.
Result<WindowStates> saved_states(const std::filesystem::path& file) {
    auto states = read_window_states(file);
    const IoError* io = states ? nullptr : states.error().io_error();
    // Only a missing file becomes the empty set. Other read errors and decoding errors go on to
    // the caller, which decides what to do with them.
    if (io != nullptr && io->kind() == IoErrorKind::NotFound) return WindowStates{};
    return states;
}

}  // namespace

std::vector<ScreenRect> monitor_rects() {
    std::vector<ScreenRect> rects;
    GdkDisplay* display = gdk_display_get_default();
    // Without a display the list is empty, and plan_restore() then drops the saved position.
    if (display == nullptr) return rects;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        rects.push_back(ScreenRect{area.x, area.y, area.width, area.height});
    }
    return rects;
}

WindowStateTracker::WindowStateTracker(GtkWindow* window, std::string label, WindowSize minimum,
                                       std::optional<std::filesystem::path> file)
    : m_window(window), m_label(std::move(label)), m_minimum(minimum), m_file(std::move(file)) {}

void WindowStateTracker::attach(GtkWindow* window, std::string label, WindowSize minimum,
                                std::optional<std::filesystem::path> file) {
    auto* tracker = new WindowStateTracker(window, std::move(label), minimum, std::move(file));
    // A failed restore is only logged, and the window is tracked all the same. Visibility is left
    // out because the window's creator decides when to show it.
    if (auto restored = tracker->restore(without(StateFlags::All, StateFlags::Visible));
        !restored) {
        log::warn("shell", "saved window state not restored: {}", restored.error().display());
    }
    // The window holds a plain pointer with no destroy function, so GObject does not free the
    // tracker; handle_destroy() does.
    g_object_set_data(G_OBJECT(window), TRACKER_KEY, tracker);
    tracker->m_connections.emplace_back(window, "configure-event", G_CALLBACK(handle_configure),
                                        tracker);
    tracker->m_connections.emplace_back(window, "window-state-event",
                                        G_CALLBACK(handle_window_state), tracker);
    tracker->m_connections.emplace_back(window, "destroy", G_CALLBACK(handle_destroy), tracker);
}

WindowStateTracker* WindowStateTracker::of(GtkWindow* window) {
    return static_cast<WindowStateTracker*>(g_object_get_data(G_OBJECT(window), TRACKER_KEY));
}

void WindowStateTracker::refresh() {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(m_window));
    // An unrealised widget has no GdkWindow yet. It is then taken as neither maximised nor
    // full-screen, and its size and position are read as the normal ones.
    const GdkWindowState flags =
        native != nullptr ? gdk_window_get_state(native) : static_cast<GdkWindowState>(0);
    m_state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    m_state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    m_state.visible = gtk_widget_get_visible(GTK_WIDGET(m_window)) == TRUE;
    m_state.decorated = gtk_window_get_decorated(m_window) == TRUE;
    // The normal geometry stays what it was while the window is maximised or full-screen.
    if (!m_state.maximized && !m_state.fullscreen) {
        gtk_window_get_size(m_window, &m_state.width, &m_state.height);
        gtk_window_get_position(m_window, &m_state.x, &m_state.y);
    }
}

Result<void> WindowStateTracker::save(StateFlags flags) {
    if (!m_file)
        return std::unexpected(AppError::invalid_input("no folder to keep the window state in"));
    // Reads the window afresh, because a change such as the decorations need not have raised one
    // of the followed events.
    refresh();
    return write(flags);
}

Result<void> WindowStateTracker::write(StateFlags flags) const {
    // An unreadable file is replaced rather than kept broken.
    WindowStates states = saved_states(*m_file).value_or(WindowStates{});
    // The file is read again for each write so that the entries of other windows are kept. A label
    // without an entry starts from the defaults: saving only the position leaves width and height
    // 0, which plan_restore() takes as no saved size.
    states[m_label] = merge_window_state(states[m_label], m_state, flags);
    return write_window_states(*m_file, states);
}

Result<void> WindowStateTracker::restore(StateFlags flags) {
    // Having no file counts as nothing saved here, whereas save() reports it as an error.
    if (!m_file) return {};
    auto states = saved_states(*m_file);
    if (!states) return std::unexpected(std::move(states.error()));
    auto saved = states->find(m_label);
    if (saved == states->end()) return {};
    // Until the window is first placed the saved state is all that is known of it; a window
    // restored maximised keeps the normal geometry beneath for the next save.
    if (!m_configured) m_state = saved->second;
    // The monitors are read at this moment, since they may differ from those present when the
    // state was saved.
    apply(plan_restore(saved->second, flags, m_minimum, monitor_rects()));
    return {};
}

void WindowStateTracker::apply(const RestorePlan& plan) {
    if (plan.decorated) gtk_window_set_decorated(m_window, *plan.decorated ? TRUE : FALSE);
    // Before the window is first shown this replaces its default size.
    if (plan.size) gtk_window_resize(m_window, plan.size->width, plan.size->height);
    if (plan.position) {
        // Turns off automatic placement so that the coordinates of the move decide where the
        // window goes.
        gtk_window_set_position(m_window, GTK_WIN_POS_NONE);
        gtk_window_move(m_window, plan.position->x, plan.position->y);
    }
    // An empty optional leaves the window alone, while false actively unmaximises it. This comes
    // after the resize and the move so that those set the normal geometry beneath the maximised
    // one.
    if (plan.maximized) {
        if (*plan.maximized)
            gtk_window_maximize(m_window);
        else
            gtk_window_unmaximize(m_window);
    }
    if (plan.fullscreen) {
        if (*plan.fullscreen)
            gtk_window_fullscreen(m_window);
        else
            gtk_window_unfullscreen(m_window);
    }
    // Shown last, with the other parts already requested.
    if (plan.show) gtk_widget_show(GTK_WIDGET(m_window));
}

gboolean WindowStateTracker::handle_configure(GtkWidget*, GdkEvent*, gpointer self) {
    auto* tracker = static_cast<WindowStateTracker*>(self);
    // From here on restore() no longer overwrites m_state, and handle_destroy() has a placed
    // window worth saving.
    tracker->m_configured = true;
    tracker->refresh();
    // FALSE lets the event go on to GTK's other handlers; TRUE would stop it here.
    return FALSE;
}

gboolean WindowStateTracker::handle_window_state(GtkWidget*, GdkEventWindowState*, gpointer self) {
    static_cast<WindowStateTracker*>(self)->refresh();
    return FALSE;
}

void WindowStateTracker::handle_destroy(GtkWidget*, gpointer self) {
    auto* tracker = static_cast<WindowStateTracker*>(self);
    // The callbacks and the window's data both hold the tracker as a raw pointer, so both are
    // dropped before it is deleted. From then on of() gives nullptr for this window.
    tracker->m_connections.clear();
    g_object_set_data(G_OBJECT(tracker->m_window), TRACKER_KEY, nullptr);
    // The window is already hidden here: the state saved is the one last seen.
    if (tracker->m_configured && tracker->m_file) {
        // Calls write() and not save(), because save() would first refresh m_state from a window
        // that is going away. A failure can only be logged, as no caller is waiting for it.
        if (auto written = tracker->write(StateFlags::All); !written) {
            log::warn("shell", "window state not saved: {}", written.error().display());
        } else {
            log::info("shell", "window state of {} saved", tracker->m_label);
        }
    }
    // Must stay last, as the lines above still use the tracker's members.
    delete tracker;
}

}  // namespace tolvane::shell
