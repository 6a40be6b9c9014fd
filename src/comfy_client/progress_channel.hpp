#pragma once
// The bounded queue between a progress socket's reader and the render that
// follows its prompt: one sender, one receiver, room for 64 events. A full
// queue makes the sender wait, so the reader stops reading the socket rather
// than pile up messages nobody takes. Dropping the sender closes the queue
// after the events already in it; dropping the receiver makes every send
// answer false, and runs the receiver's farewell (the socket uses it to cut
// a read that would otherwise wait on a silent server forever).
//
// Threads: the sender and the receiver may live on different threads; each
// handle belongs to one thread at a time.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <variant>

#include "comfy_client/progress_message.hpp"
#include "infra/clock.hpp"

namespace tolvane::imagegen::comfy {

inline constexpr std::size_t PROGRESS_CHANNEL_CAPACITY = 64;

struct ChannelClosed {};
struct WaitTimedOut {};
using ChannelReceive = std::variant<ProgressEvent, ChannelClosed, WaitTimedOut>;

struct ProgressChannelState;

class ProgressSender {
public:
    explicit ProgressSender(std::shared_ptr<ProgressChannelState> state);
    ~ProgressSender();
    ProgressSender(ProgressSender&&) noexcept = default;
    ProgressSender& operator=(ProgressSender&&) = delete;

    // Waits while the queue is full; false once the receiver is gone.
    bool send(ProgressEvent event);

private:
    std::shared_ptr<ProgressChannelState> m_state;
};

class ProgressReceiver {
public:
    explicit ProgressReceiver(std::shared_ptr<ProgressChannelState> state);
    ~ProgressReceiver();
    ProgressReceiver(ProgressReceiver&&) noexcept = default;
    ProgressReceiver& operator=(ProgressReceiver&&) = delete;

    // The next event; ChannelClosed once the sender is gone and the queue is
    // empty; WaitTimedOut when `clock` reaches `deadline` first.
    ChannelReceive receive_until(Clock::Instant deadline, const Clock& clock);
    // Events waiting to be taken.
    std::size_t pending() const;
    // Run once, on the receiver's thread, when the receiver is dropped.
    void on_drop(std::function<void()> farewell);

private:
    std::shared_ptr<ProgressChannelState> m_state;
    std::function<void()> m_farewell;
};

struct ProgressChannel {
    ProgressSender sender;
    ProgressReceiver receiver;
};

ProgressChannel make_progress_channel(std::size_t capacity = PROGRESS_CHANNEL_CAPACITY);

}  // namespace tolvane::imagegen::comfy
