#pragma once
// The machine's size as the memory budget sees it: its total RAM in whole
// GiB (the figure logs and records call "gb") and the tier that follows.

#include <cstdint>
#include <string_view>

#include "memory/records.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::memory {

// Below 12 constrained, 12 to 15 standard, 16 and more performance.
RamTier ram_tier_from_total_ram_gb(std::uint64_t total_ram_gb);

// "Constrained", "Standard", "Performance": logs and error texts.
std::string_view display_name(RamTier tier);

// The machine's total RAM in whole GiB, read from `reader`.
std::uint64_t read_total_ram_gb(const SystemMemoryReader& reader = read_system_memory);

}  // namespace tolvane::memory
