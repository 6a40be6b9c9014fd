#pragma once
// Sets (or unsets) an environment variable for the life of the object and
// restores the previous value afterwards.

#include <optional>
#include <string>

namespace tolvane::testing {

class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

}  // namespace tolvane::testing
