#pragma once
// Every interface command in one table: the tables of the modules that carry
// bodies and the catalogue's lines for the commands still to be built,
// merged once, on first use. Tables that do not merge (a position missing or
// taken twice, a name taken twice) are a programming error: the program ends
// through `fatal` with the merge's text.
//
// Threads: any; the table is read-only once built.

#include <span>

#include "command/command.hpp"

namespace tolvane::ipc {
class CommandTable;
}

namespace tolvane::app {

// The tables that make up the catalogue.
std::span<const std::span<const command::Command>> command_tables();

const ipc::CommandTable& all_commands();

}  // namespace tolvane::app
