/*
 * Drops the fraction of the clock's reading: 1700000000.9 s gives 1700000000.
 */
#include "auth/unix_time.hpp"

#include <chrono>

namespace tolvane::auth {

std::int64_t now_unix_secs(const Clock& clock) {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

}  // namespace tolvane::auth
