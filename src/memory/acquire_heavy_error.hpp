#pragma once
// Why the heavy-service slot, a pool's decision slot or an explicit unload
// refused. The display text is what callers show or log, and what the
// interface receives from memory_unload_service.

#include <string>
#include <variant>

#include "gpu_coordination/records.hpp"
#include "memory/records.hpp"

namespace tolvane::memory {

namespace acquire_heavy {
struct NotAllowedOnTier {
    ServiceId service;
    RamTier tier;
};
struct UnloadFailed {
    ServiceId service;
    std::string error;
};
struct SemaphoreClosed {};
struct GpuBusy {
    ServiceId service;
    gpu_coordination::BusyKind kind;
};
}  // namespace acquire_heavy

using AcquireHeavyError = std::variant<acquire_heavy::NotAllowedOnTier, acquire_heavy::UnloadFailed,
                                       acquire_heavy::SemaphoreClosed, acquire_heavy::GpuBusy>;

// "tts_codec is not available on Constrained tier machines", ...
std::string display_text(const AcquireHeavyError& error);

}  // namespace tolvane::memory
