/*
 * Derives an argument's JSON key from its declared name, dropping at most one leading underscore.
 */
#include "command/argument.hpp"

#include "infra/json/naming.hpp"

namespace tolvane::command {

std::string argument_key(std::string_view name) {
    if (!name.empty() && name.front() == '_') name.remove_prefix(1);
    return json::camel_case_key(name);
}

}  // namespace tolvane::command
