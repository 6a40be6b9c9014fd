#pragma once
// The agents' guide built into the sidecar, served as the one resource and
// handed over by the one prompt, "init".

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tolvane::mcp::guide {

inline constexpr std::string_view GUIDE_URI = "tolvane://guide/best-practices";

// The guide's markdown text.
std::string_view text();

// [the resource descriptor], with its size in bytes.
nlohmann::json resources();
// {"contents": [...]} for exactly GUIDE_URI, byte for byte; nothing otherwise.
std::optional<nlohmann::json> read(std::string_view uri);
// [the prompt descriptor].
nlohmann::json prompts();
// The prompt result for exactly "init"; nothing otherwise. Arguments are ignored.
std::optional<nlohmann::json> prompt(std::string_view name);

}  // namespace tolvane::mcp::guide
