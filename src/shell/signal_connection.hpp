#pragma once
// A GObject signal connection owned by a C++ object: disconnected when the
// owner dies, so a signal never reaches a destroyed receiver. The instance
// must outlive the connection or be finalised with it (GObject drops the
// handler then, and disconnecting is skipped through a weak pointer).
// Threads: the instance's owner thread (the main thread for GTK and WebKit).

#include <glib-object.h>

namespace tolvane::shell {

class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data);
    ~SignalConnection();
    SignalConnection(SignalConnection&& other) noexcept;
    SignalConnection& operator=(SignalConnection&& other) noexcept;
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;

    void disconnect();

private:
    gpointer m_instance = nullptr;
    gulong m_id = 0;
};

}  // namespace tolvane::shell
