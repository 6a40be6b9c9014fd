#pragma once
// An engine environment for tests: variables from a table, a chosen answer to
// "is there a CUDA device", and a sticky CPU flag of the test's own.

#include <map>
#include <memory>
#include <string>

#include "local_tts_codec/engine_environment.hpp"

namespace tolvane::local_tts_codec::testing {

struct FakeEnvironment {
    std::map<std::string, std::string, std::less<>> variables;
    bool cuda_device = false;
    std::shared_ptr<StickyCpuFlag> sticky = std::make_shared<StickyCpuFlag>();

    // Reads this object: it must outlive the engines built with the result.
    EngineEnvironment get() const {
        return {.read_env = [this](std::string_view name) -> std::optional<std::string> {
                    const auto found = variables.find(name);
                    if (found == variables.end()) return std::nullopt;
                    return found->second;
                },
                .cuda_device_present = [this] { return cuda_device; },
                .sticky_cpu = sticky.get()};
    }
};

}  // namespace tolvane::local_tts_codec::testing
