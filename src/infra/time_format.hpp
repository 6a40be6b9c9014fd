#pragma once
// Timestamp texts the store writes and compares byte by byte.

#include <chrono>
#include <string>

namespace tolvane {

// UTC RFC 3339 with the offset written "+00:00" (never "Z"); the fraction of a
// second is left out when zero, otherwise written with 3, 6 or 9 digits, the
// fewest that are exact: 2025-03-01T09:30:05.123456789+00:00.
std::string rfc3339_utc(std::chrono::system_clock::time_point when);

}  // namespace tolvane
