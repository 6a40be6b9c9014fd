#pragma once
// The services the memory manager knows and the fixed facts about each: its
// display name, its weight, its memory budget, and on which tiers it may run.
// Pure functions of the id and the tier.

#include <array>
#include <string_view>

#include "memory/records.hpp"

namespace tolvane::memory {

// The six local engines, in declaration order: a snapshot lists exactly these.
inline constexpr std::array<ServiceId, 6> ALL_SERVICES = {
    ServiceId::Llm,      ServiceId::Embedding,   ServiceId::TtsZarozav,
    ServiceId::TtsCodec, ServiceId::TtsCodecMlx, ServiceId::ImageGenFlux,
};

// The name in logs and error texts: the wire string, but "imagegen_flux".
std::string_view display_name(ServiceId service);
ServiceWeight weight(ServiceId service);
ServiceBudget budget(ServiceId service);
// False only for the codec engines and FLUX on a constrained machine.
bool allowed_on(ServiceId service, RamTier tier);
// Informational: FLUX on a standard machine, below its recommended RAM.
bool warned_on(ServiceId service, RamTier tier);
bool is_remote(ServiceId service);

}  // namespace tolvane::memory
