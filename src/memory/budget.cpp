/*
 * Sorts a machine into a tier by its total RAM and gives the tier its printed name. The thresholds
 * are tested from the smallest up, so each test relies on the ones before it.
 */
#include "memory/budget.hpp"

namespace tolvane::memory {

RamTier ram_tier_from_total_ram_gb(std::uint64_t total_ram_gb) {
    if (total_ram_gb < 12) return RamTier::Constrained;
    if (total_ram_gb < 16) return RamTier::Standard;
    return RamTier::Performance;
}

std::string_view display_name(RamTier tier) {
    switch (tier) {
        case RamTier::Constrained:
            return "Constrained";
        case RamTier::Standard:
            return "Standard";
        case RamTier::Performance:
            return "Performance";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "Constrained";
}

std::uint64_t read_total_ram_gb(const SystemMemoryReader& reader) {
    return whole_gib(reader().total_bytes);
}

}  // namespace tolvane::memory
