#pragma once
// What the catalogue knows of one command: its name, documentation,
// interface arguments with their shapes, and the shape and form of its
// answer. The bindings generator writes one function per descriptor.

#include <string_view>
#include <vector>

#include "command/argument.hpp"
#include "command/shapes.hpp"

namespace tolvane::command {

// Value: the command cannot fail. Fallible: success or an error text.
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

}  // namespace tolvane::command
