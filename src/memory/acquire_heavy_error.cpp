/*
 * Turns a refusal into one English sentence by visiting the variant with one lambda per
 * alternative. There is no generic fallback, so an alternative added to the variant does not
 * compile until it has its text here. Services and tiers are named through the display_name
 * overloads.
 */
#include "memory/acquire_heavy_error.hpp"

#include <fmt/format.h>

#include "infra/overloaded.hpp"
#include "memory/budget.hpp"
#include "memory/service_registry.hpp"

namespace tolvane::memory {

std::string display_text(const AcquireHeavyError& error) {
    return std::visit(
        Overloaded{
            [](const acquire_heavy::NotAllowedOnTier& refused) {
                return fmt::format("{} is not available on {} tier machines",
                                   display_name(refused.service), display_name(refused.tier));
            },
            [](const acquire_heavy::UnloadFailed& failed) {
                return fmt::format("failed to unload {}: {}", display_name(failed.service),
                                   failed.error);
            },
            [](const acquire_heavy::SemaphoreClosed&) {
                // The std::string is spelled out because std::visit needs one return type from all
                // branches, and fmt::format already returns that.
                return std::string("failed to acquire heavy service semaphore");
            },
            [](const acquire_heavy::GpuBusy& busy) {
                // Two-way choice: a kind other than Render reads as a chat reply.
                const std::string_view doing = busy.kind == gpu_coordination::BusyKind::Render
                                                   ? "running a render"
                                                   : "streaming a chat reply";
                return fmt::format("{} is on a GPU that is {} right now",
                                   display_name(busy.service), doing);
            },
        },
        error);
}

}  // namespace tolvane::memory
