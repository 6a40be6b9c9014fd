/*
 * Copies the value out, so the text does not depend on the environment's own storage afterwards.
 */
#include "infra/environment.hpp"

#include <cstdlib>

#include "infra/utf8.hpp"

namespace tolvane {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !utf8::is_valid(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace tolvane
