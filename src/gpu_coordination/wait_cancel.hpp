#pragma once
// The counters behind gpu_cancel_wait, one per pool host. A park of a chat
// send notes its host's counter when it starts and ends as cancelled once
// the counter has moved, so one cancel ends every park on that host that is
// running at the time, and a cancel sent before a park starts does not touch
// it. Cancelling a wait nobody is doing changes nothing anyone observes.
// Counters start at 0 on first use, only ever increase, and live for the
// process.
//
// Errors: none. Threads: any; the map's lock is held for one operation.

#include <cstdint>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tolvane::gpu_coordination {

class WaitCancels {
public:
    void cancel_wait(std::string_view pool_host);
    // The host's counter; 0 before its first cancel.
    std::uint64_t cancel_generation(std::string_view pool_host) const;

private:
    mutable std::shared_mutex m_mutex;
    std::map<std::string, std::uint64_t, std::less<>> m_counters;
};

}  // namespace tolvane::gpu_coordination
