#pragma once
// Generates the web interface's typed bindings (TypeScript) from the command
// catalogue, the type registry and the typed events: types.ts (one
// declaration per named type), commands.ts (one function per command, by
// invoke name with camelCase argument keys) and events.ts (event names and
// payload types).
//
// Errors: none; the output is a pure function of its inputs.

#include <map>
#include <string>

#include "command/type_registry.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/typed_events.hpp"

namespace tolvane::ipc {

// File name (relative to the bindings folder) -> content.
std::map<std::string, std::string> generate_bindings(const CommandCatalogue& catalogue,
                                                     const command::TypeRegistry& types,
                                                     const EventCollection& events);

}  // namespace tolvane::ipc
