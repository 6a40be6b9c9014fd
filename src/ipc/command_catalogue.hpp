#pragma once
// The command catalogue: one descriptor per interface command, in the fixed
// registration order, built once at start-up from the one source list of
// commands (the CommandLine tables of the commands_*.cpp files). Building it
// registers every named type an argument or result mentions. The bindings
// generator reads it; the dispatcher reads only the source list's names and
// owners.
//
// Threads: command_signatures holds the registry exclusively for the call.
// Errors: none; building only allocates.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/shapes.hpp"

namespace tolvane::ipc {

class TypeRegistry;

inline constexpr std::size_t COMMAND_COUNT = 254;

enum class Mode { Sync, Async };
// Secret arguments (passwords, keys, tokens) are never logged or echoed.
enum class Secrecy { Plain, Secret };

struct Argument {
    std::string_view name;  // snake_case; sent under its camelCase key
    Secrecy secrecy = Secrecy::Plain;
};

enum class ResultForm { Value, Fallible };

struct ArgumentEntry {
    std::string_view name;
    Shape shape;
    Secrecy secrecy = Secrecy::Plain;
};

struct CommandDescriptor {
    std::string_view name;
    std::string_view documentation;  // each line keeps its leading blank; may be empty
    std::vector<ArgumentEntry> arguments;
    ResultForm form = ResultForm::Fallible;
    Shape result;  // the success shape (Fallible) or the value shape
    Shape error;   // text for every fallible command
    bool is_async = false;
};

using CommandCatalogue = std::vector<CommandDescriptor>;

struct CommandLine;
using DescribeFn = CommandDescriptor (*)(const CommandLine&, TypeRegistry&);

// One entry of the source list.
struct CommandLine {
    std::size_t position;
    std::string_view name;
    Mode mode;
    std::string_view owner;  // the subsystem that carries the body
    std::string_view documentation;
    std::span<const Argument> arguments;
    DescribeFn describe;
};

// Every command of the source list in catalogue order (position i at index i).
std::span<const CommandLine> command_lines();
// The line of a command by its exact name, or nullptr.
const CommandLine* find_command(std::string_view name);

// The catalogue: exactly COMMAND_COUNT descriptors in catalogue order.
CommandCatalogue command_signatures(TypeRegistry& registry);

// `project_id` -> "projectId": the key an argument travels under.
std::string argument_key(std::string_view name);

}  // namespace tolvane::ipc
