/*
 * Saves an environment variable, changes it, and puts the saved state back on destruction.
 */
#include "support/scoped_env.hpp"

#include <cstdlib>

namespace tolvane::testing {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
    // No saved value means the variable was unset, which differs from set but empty.
    if (const char* old = std::getenv(m_name.c_str())) m_previous = old;
    if (value) {
        setenv(m_name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (m_previous) {
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

}  // namespace tolvane::testing
