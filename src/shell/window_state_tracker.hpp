#pragma once
// A window's state kept current from its configure and window-state events,
// so that it is known also once the window has begun to go away, and written
// to the window-state file when the window is destroyed: the application's
// exit is its last window going, and every other exit destroys the windows
// too. Only the shell's own sources include this header (it brings in GTK).
//
// Threads: main thread only. A tracker belongs to its GtkWindow and is freed
// when the window is destroyed.

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "infra/result.hpp"
#include "shell/signal_connection.hpp"
#include "shell/window_state.hpp"

namespace tolvane::shell {

class WindowStateTracker {
public:
    // Restores the window's saved state (all but visibility: the window is
    // shown by its creator) and starts following it. A missing or unreadable
    // file leaves the window as it is, with a log line for an unreadable one.
    // `file` is nullopt when there is nowhere to keep the state.
    static void attach(GtkWindow* window, std::string label, WindowSize minimum,
                       std::optional<std::filesystem::path> file);
    // The tracker of `window`, or nullptr.
    static WindowStateTracker* of(GtkWindow* window);

    // Merges the parts named by `flags` of the current state into the file.
    // Errors: InvalidInput without a file; the write's IoError.
    Result<void> save(StateFlags flags);
    // Applies the parts named by `flags` of the saved state; nothing saved
    // for this window (no file, no entry) changes nothing. Errors: the read's
    // error for a file that cannot be read or decoded.
    Result<void> restore(StateFlags flags);

    WindowStateTracker(const WindowStateTracker&) = delete;
    WindowStateTracker& operator=(const WindowStateTracker&) = delete;

private:
    WindowStateTracker(GtkWindow* window, std::string label, WindowSize minimum,
                       std::optional<std::filesystem::path> file);
    ~WindowStateTracker() = default;

    void refresh();
    Result<void> write(StateFlags flags) const;  // needs m_file
    void apply(const RestorePlan& plan);

    static gboolean handle_configure(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean handle_window_state(GtkWidget* widget, GdkEventWindowState* event,
                                        gpointer self);
    static void handle_destroy(GtkWidget* widget, gpointer self);

    GtkWindow* m_window;  // owns this tracker
    std::string m_label;
    WindowSize m_minimum;
    std::optional<std::filesystem::path> m_file;
    SavedWindowState m_state;
    bool m_configured = false;  // nothing worth saving before the window was first placed
    std::vector<SignalConnection> m_connections;
};

// The monitors of the default display, in the desktop's logical pixels.
std::vector<ScreenRect> monitor_rects();

}  // namespace tolvane::shell
