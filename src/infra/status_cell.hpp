#pragma once
// An engine's status as the interface follows it: the stored value behind a
// reader-writer lock that serves waiters in arrival order, and the sender of
// its announcements. Every announced change is sent while the write lock is
// held, so events leave in the order of the writes.
//
// Errors: none; what the sender does with a failure is its own business.
// Threads: any but the main thread for a caller that may wait on the lock.

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "infra/fifo_shared_mutex.hpp"

namespace tolvane {

enum class Announce { No, Yes };

template <class Status>
class StatusCell {
public:
    using Emitter = std::function<void(const Status& status)>;

    explicit StatusCell(Status initial, Emitter emit = {})
        : m_status(std::move(initial)), m_emit(std::move(emit)) {}

    Status get() const {
        const std::shared_lock lock(m_mutex);
        return m_status;
    }

    void set(Status status, Announce announce) {
        const std::unique_lock lock(m_mutex);
        m_status = std::move(status);
        if (announce == Announce::Yes && m_emit) m_emit(m_status);
    }

    // Under one write lock: when `accept` takes the stored status, `next` is
    // stored (and announced, unless told not to) in its place. Answers the
    // status found, so that of two callers racing for one change exactly one
    // sees it accepted.
    template <class Accept>
    Status replace_if(const Accept& accept, Status next, Announce announce = Announce::Yes) {
        const std::unique_lock lock(m_mutex);
        Status found = m_status;
        if (accept(found)) {
            m_status = std::move(next);
            if (announce == Announce::Yes && m_emit) m_emit(m_status);
        }
        return found;
    }

    // Sends a status without storing it (a download's progress), in the
    // same order as the writes.
    void announce(const Status& status) const {
        const std::unique_lock lock(m_mutex);
        if (m_emit) m_emit(status);
    }

private:
    mutable FifoSharedMutex m_mutex;
    Status m_status;
    Emitter m_emit;
};

}  // namespace tolvane
