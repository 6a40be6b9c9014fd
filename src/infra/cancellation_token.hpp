#pragma once
// A cancellation token: a shared handle whose copies all share one state.
// Cancelling any copy wakes every waiter on every copy at once; dropping
// copies never cancels. A token cannot be un-cancelled.
//
// Waits read time on an injected WaitableClock, which says when it moves:
// an advance of a virtual clock ends a wait whose deadline it reaches at
// once, and a cancellation is seen at once.
//
// Errors: none. Threads: any; every copy may be used from any thread.

#include <memory>

#include "infra/clock.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane {

enum class WaitEnd { Cancelled, Elapsed };

class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool is_cancelled() const;

    // Blocks until the token is cancelled or `clock` reaches `deadline`,
    // whichever comes first; a token already cancelled wins over a deadline
    // already reached. Instant::max() waits until cancelled.
    WaitEnd wait_until(Clock::Instant deadline, const WaitableClock& clock) const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace tolvane
