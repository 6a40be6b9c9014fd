#pragma once
// What the answers of a management API of the Ollama dialect mean, read as
// leniently as the dialect's many servers need: "/api/ps" into the loaded
// models, "/api/tags" into the wake-size catalogue, "/api/version" into the
// version, and the unload's answer into a confirmation.
//
// Figures are whole MB (bytes shifted right by 20); only a non-negative
// integer counts, so a fraction, an exponent, a negative number, a text or
// null reads as absent, never 0. Texts are trimmed of Unicode white space
// and a blank one is absent. A document that is not an object has none of
// the members looked up; a malformed optional field blanks only itself.
//
// Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tolvane::gpu_coordination {

// One entry of "/api/ps".
struct LoadedModel {
    std::string name;
    // What it holds on the card now; 0 stays 0.
    std::optional<std::uint64_t> size_vram_mb;
    // What it claims once serving (model-swapping servers); never 0.
    std::optional<std::uint64_t> wake_vram_mb;
    // The server's lifecycle word as sent, trimmed ("awake", "Asleep").
    std::optional<std::string> state;
    // The server's eviction instant as sent, never parsed here.
    std::optional<std::string> expires_at;
    // Requests in progress, clamped to 32 bits; absent: the server does not say.
    std::optional<std::uint32_t> in_flight;

    friend bool operator==(const LoadedModel&, const LoadedModel&) = default;
};

// Model name (exact) to the whole MB it claims once serving; never 0.
using WakeSizeCatalogue = std::unordered_map<std::string, std::uint64_t>;

// The "models" array in order; entries without a usable name are skipped:
// "name", or "model" only when the entry has no "name" key at all.
std::vector<LoadedModel> read_loaded_models(const nlohmann::json& answer);

// "wake_vram_bytes" when it is above 0 MB, else "size"; a model with neither
// is left out; a later entry of the same name replaces an earlier one.
WakeSizeCatalogue read_wake_sizes(const nlohmann::json& answer);

// The trimmed "version" text; none when it is missing, not a text or blank.
std::optional<std::string> read_version(const nlohmann::json& answer);

// "done_reason" is exactly the six letters "unload" in any case, untrimmed.
bool confirms_unload(const nlohmann::json& answer);

}  // namespace tolvane::gpu_coordination
