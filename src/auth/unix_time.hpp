#pragma once
// The account flows' clock reading: token expiries are whole Unix seconds,
// compared with a fresh reading each time. Never fails; any thread.

#include <cstdint>

#include "infra/clock.hpp"

namespace tolvane::auth {

// The current UTC time in whole seconds since 1970-01-01, truncated.
std::int64_t now_unix_secs(const Clock& clock = system_clock());

}  // namespace tolvane::auth
