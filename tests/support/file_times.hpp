#pragma once
// Dating a file for tests whose subject is its age: the modification time is
// set outright, so nothing waits for time to pass.

#include <filesystem>

#include "infra/clock.hpp"

namespace tolvane::testing {

// Sets the modification time (of a link itself, not of what it points to).
void set_modification_time(const std::filesystem::path& path, Clock::WallTime when);

}  // namespace tolvane::testing
