/*
 * Ties a handler's life to a C++ object through the handler id and a weak pointer to the instance.
 * GObject writes null into m_instance when the instance goes away, and disconnecting and moving
 * test that field before they touch the instance. The weak pointer is registered by the field's
 * address, so a move has to register it anew.
 */
#include "shell/signal_connection.hpp"

#include <utility>

namespace tolvane::shell {

SignalConnection::SignalConnection(gpointer instance, const char* signal, GCallback handler,
                                   gpointer data)
    : m_instance(instance),
      m_id(g_signal_connect_data(instance, signal, handler, data, nullptr,
                                 static_cast<GConnectFlags>(0))) {
    g_object_add_weak_pointer(static_cast<GObject*>(m_instance), &m_instance);
}

SignalConnection::~SignalConnection() {
    disconnect();
}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept {
    *this = std::move(other);
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
    if (this == &other) return *this;
    disconnect();
    if (other.m_instance != nullptr) {
        g_object_remove_weak_pointer(static_cast<GObject*>(other.m_instance), &other.m_instance);
        m_instance = std::exchange(other.m_instance, nullptr);
        m_id = std::exchange(other.m_id, 0);
        g_object_add_weak_pointer(static_cast<GObject*>(m_instance), &m_instance);
    }
    return *this;
}

void SignalConnection::disconnect() {
    if (m_instance == nullptr) return;
    // Left registered, it would let GObject write to this field after its owner is gone.
    g_object_remove_weak_pointer(static_cast<GObject*>(m_instance), &m_instance);
    if (m_id != 0) g_signal_handler_disconnect(m_instance, m_id);
    m_instance = nullptr;
    m_id = 0;
}

}  // namespace tolvane::shell
