#pragma once
// Calls on their way to their place in an order, and the work that must come
// after them. A call that has begun to arrive (the first piece of a long
// message) holds a Passage until it has taken its place; wait_for_earlier()
// blocks until every passage opened before it has ended, so work that starts
// while a call is arriving takes its place after that call's, however long
// the call takes to arrive. Passages opened after the wait began are not
// waited for.
//
// Threads: any. A passage may end on another thread than the one that opened
// it; the gate must outlive its passages.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace tolvane {

class PassageGate {
public:
    // A call's way to its place; it ends when destroyed, or at end(). An empty
    // one (default-made or moved from) holds nothing.
    class Passage {
    public:
        Passage() = default;
        Passage(Passage&& other) noexcept;
        Passage& operator=(Passage&& other) noexcept;
        Passage(const Passage&) = delete;
        Passage& operator=(const Passage&) = delete;
        ~Passage() { end(); }
        void end();

    private:
        friend class PassageGate;
        Passage(PassageGate& gate, std::uint64_t id) : m_gate(&gate), m_id(id) {}
        PassageGate* m_gate = nullptr;
        std::uint64_t m_id = 0;
    };

    PassageGate() = default;
    PassageGate(const PassageGate&) = delete;
    PassageGate& operator=(const PassageGate&) = delete;

    Passage open();
    // Returns once every passage opened before the call has ended.
    void wait_for_earlier();

private:
    void close(std::uint64_t id);

    std::mutex m_mutex;
    std::condition_variable m_closed;
    std::uint64_t m_next_id = 1;
    std::set<std::uint64_t> m_open;
};

}  // namespace tolvane
