/*
 * Merges the modules' command tables into two views of the same commands, one by position and one
 * by name. The views hold pointers into the source tables, so those tables must outlive the merged
 * one. Lookup relies on the name order, description on the position order.
 */
#include "ipc/command_catalogue.hpp"

#include <algorithm>
#include <string>

#include "command/type_registry.hpp"

namespace tolvane::ipc {

using command::Command;

TextResult<CommandTable> CommandTable::merge(std::span<const std::span<const Command>> tables) {
    CommandTable table;
    for (std::span<const Command> group : tables) {
        for (const Command& command : group) table.m_in_order.push_back(&command);
    }
    // Equal positions keep their table order, so the duplicate message names the earlier
    // declaration first.
    std::ranges::stable_sort(table.m_in_order, {}, &Command::position);
    for (std::size_t i = 0; i < table.m_in_order.size(); ++i) {
        const Command& command = *table.m_in_order[i];
        // Positions 0, 1, 3 stop at i = 2, since 3 > 2, and report position 2 as empty.
        if (command.position > i) {
            return std::unexpected("no command at position " + std::to_string(i));
        }
        // Entries before i already matched their index, so a smaller position equals that of entry
        // i - 1: 0, 1, 1 stops at i = 2.
        if (command.position < i) {
            return std::unexpected("position " + std::to_string(command.position) +
                                   " is declared twice: `" +
                                   std::string(table.m_in_order[i - 1]->name) + "` and `" +
                                   std::string(command.name) + "`");
        }
    }
    table.m_by_name = table.m_in_order;
    std::ranges::sort(table.m_by_name, {}, &Command::name);
    auto twice = std::ranges::adjacent_find(table.m_by_name, {}, &Command::name);
    if (twice != table.m_by_name.end()) {
        return std::unexpected("command `" + std::string((*twice)->name) + "` is declared twice");
    }
    return table;
}

const Command* CommandTable::find(std::string_view name) const {
    auto found = std::ranges::lower_bound(m_by_name, name, {}, &Command::name);
    // lower_bound yields the first name not less than the key, which may be a different name,
    // hence the equality test.
    if (found == m_by_name.end() || (*found)->name != name) return nullptr;
    return *found;
}

CommandCatalogue CommandTable::describe(command::TypeRegistry& registry) const {
    CommandCatalogue catalogue;
    catalogue.reserve(m_in_order.size());
    for (const Command* command : m_in_order) {
        catalogue.push_back(command->describe(*command, registry));
    }
    return catalogue;
}

}  // namespace tolvane::ipc
