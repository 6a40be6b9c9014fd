/*
 * Offers the memory manager to the interface as three commands. Each handler forwards to one
 * manager call, and the constant table binds it to its name, mode and argument names. The manager
 * arrives as a managed argument and not from the interface's caller.
 */
#include "memory/commands.hpp"

#include "command/routed.hpp"
#include "memory/manager.hpp"

namespace tolvane::memory {
namespace {

using command::managed;
using command::Mode;
using command::routed;

// Declared fallible for the interface, though neither read can fail.
TextResult<MemorySnapshot> memory_snapshot(MemoryManager& manager) {
    return manager.snapshot();
}

TextResult<RamTier> memory_ram_tier(MemoryManager& manager) {
    return manager.ram_tier();
}

TextResult<void> memory_unload_service(ServiceId id, MemoryManager& manager) {
    if (auto unloaded = manager.force_unload(id); !unloaded) {
        // The typed refusal ends here: the interface gets only its sentence, so a caller cannot
        // tell the reasons apart except by text.
        return std::unexpected(display_text(unloaded.error()));
    }
    return {};
}

// The names in braces follow the handler's parameters in order: memory_unload_service takes (id,
// manager) and lists "id", then managed("manager").
constexpr command::Command COMMANDS[] = {
    routed<&memory_snapshot>(240, "memory_snapshot", Mode::Async,
                             " Get a snapshot of the current memory state.", {managed("manager")}),
    routed<&memory_ram_tier>(241, "memory_ram_tier", Mode::Async,
                             " Get the machine's RAM tier for feature gating on startup.",
                             {managed("manager")}),
    routed<&memory_unload_service>(242, "memory_unload_service", Mode::Waiting,
                                   " Explicitly unload a service, freeing its memory.",
                                   {"id", managed("manager")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::memory
