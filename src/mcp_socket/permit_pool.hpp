#pragma once
// A counting semaphore of the bridge: the synthesis route's 32 permits, the
// one permit that lets one narration run work at a time. Waiters are served
// in the order they began to wait; a permit goes back when its Permit goes.
//
// Threads: any. Never fails.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace tolvane::mcp_socket {

class PermitPool : public std::enable_shared_from_this<PermitPool> {
public:
    class Permit {
    public:
        Permit(Permit&& other) noexcept = default;
        Permit& operator=(Permit&&) = delete;
        ~Permit();

    private:
        friend class PermitPool;
        explicit Permit(std::shared_ptr<PermitPool> pool) : m_pool(std::move(pool)) {}
        std::shared_ptr<PermitPool> m_pool;
    };

    static std::shared_ptr<PermitPool> create(std::size_t permits);

    // A permit when one is free now; never waits, never jumps a waiter.
    std::optional<Permit> try_acquire();
    // Waits without a time limit, in arrival order.
    Permit acquire();
    std::size_t in_use() const;

private:
    explicit PermitPool(std::size_t permits) : m_free(permits), m_total(permits) {}
    void release();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_free;
    const std::size_t m_total;
    // Tickets of waiters: the next to serve and the next to hand out.
    std::uint64_t m_serving = 0;
    std::uint64_t m_issued = 0;
};

}  // namespace tolvane::mcp_socket
