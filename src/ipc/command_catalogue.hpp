#pragma once
// The command catalogue: every interface command at its fixed position,
// merged from the tables of the modules that carry their bodies. The dispatcher finds
// commands here by exact name; describing the table registers every named
// type an argument or result mentions, and the bindings generator reads the
// descriptors.
//
// Threads: a merged table is read-only and may be shared; describe() holds
// the registry exclusively for the call.

#include <span>
#include <string_view>
#include <vector>

#include "command/command.hpp"
#include "command/descriptor.hpp"
#include "infra/result.hpp"

namespace tolvane::command {
class TypeRegistry;
}

namespace tolvane::ipc {

using CommandCatalogue = std::vector<command::CommandDescriptor>;

class CommandTable {
public:
    // The union of `tables`, ordered by position. Errors: "no command at
    // position {p}" (the positions run from 0 without a gap), "position {p}
    // is declared twice: `{a}` and `{b}`", "command `{name}` is declared twice".
    static TextResult<CommandTable> merge(
        std::span<const std::span<const command::Command>> tables);

    // Position i at index i.
    std::span<const command::Command* const> in_order() const { return m_in_order; }
    // The command of exactly that name, or nullptr.
    const command::Command* find(std::string_view name) const;
    // One descriptor per command, in catalogue order.
    CommandCatalogue describe(command::TypeRegistry& registry) const;

private:
    std::vector<const command::Command*> m_in_order;
    std::vector<const command::Command*> m_by_name;
};

}  // namespace tolvane::ipc
