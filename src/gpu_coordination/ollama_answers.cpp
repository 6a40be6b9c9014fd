/*
 * Turns parsed JSON answers into plain records and treats an unexpected shape as absence, not as
 * an error. The small readers chain through pointers: a missing member is a null pointer, which
 * the text and number readers pass on as an absent value, so lookups nest without checks. Both
 * list readers find the array and the entry names the same way, then apply the field readers to
 * each entry.
 */
#include "gpu_coordination/ollama_answers.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {
namespace {

using nlohmann::json;

// Points into `document` and copies nothing, so the result is valid only while the document lives
// unchanged.
const json* member(const json& document, std::string_view key) {
    if (!document.is_object()) return nullptr;
    const auto found = document.find(key);
    return found == document.end() ? nullptr : &*found;
}

std::optional<std::string> text_of(const json* value) {
    if (value == nullptr || !value->is_string()) return std::nullopt;
    const std::string_view trimmed = trim_unicode_space(value->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::uint64_t> count_of(const json* value) {
    if (value == nullptr || !value->is_number_integer()) return std::nullopt;
    // is_number_integer() holds for signed and unsigned numbers alike; taking unsigned first keeps
    // values above the int64 range intact.
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    const auto signed_value = value->get<std::int64_t>();
    if (signed_value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(signed_value);
}

std::optional<std::uint64_t> whole_mb(const json* value) {
    const auto bytes = count_of(value);
    if (!bytes) return std::nullopt;
    // Rounds down: 5368709120 bytes give 5120, and 1048575 bytes give 0, which is still a present
    // value.
    return *bytes >> 20;
}

std::optional<std::uint64_t> above_zero(std::optional<std::uint64_t> mb) {
    if (mb == 0u) return std::nullopt;
    return mb;
}

// "model" stands in only for an entry that has no "name" key at all.
std::optional<std::string> name_of(const json& entry) {
    const json* name = member(entry, "name");
    // A "name" that is null or blank is still present, so the entry ends up nameless instead of
    // falling back to "model".
    return text_of(name != nullptr ? name : member(entry, "model"));
}

const json* models_of(const json& answer) {
    const json* models = member(answer, "models");
    return models != nullptr && models->is_array() ? models : nullptr;
}

}  // namespace

std::vector<LoadedModel> read_loaded_models(const json& answer) {
    std::vector<LoadedModel> loaded;
    const json* models = models_of(answer);
    if (models == nullptr) return loaded;
    for (const json& entry : *models) {
        std::optional<std::string> name = name_of(entry);
        if (!name) continue;
        std::optional<std::uint32_t> in_flight;
        if (const auto count = count_of(member(entry, "in_flight"))) {
            // Clamped before the cast, which would otherwise wrap: 4294967296 would turn into 0
            // requests.
            in_flight = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(*count, std::numeric_limits<std::uint32_t>::max()));
        }
        loaded.push_back({.name = std::move(*name),
                          .size_vram_mb = whole_mb(member(entry, "size_vram")),
                          .wake_vram_mb = above_zero(whole_mb(member(entry, "wake_vram_bytes"))),
                          .state = text_of(member(entry, "state")),
                          .expires_at = text_of(member(entry, "expires_at")),
                          .in_flight = in_flight});
    }
    return loaded;
}

WakeSizeCatalogue read_wake_sizes(const json& answer) {
    WakeSizeCatalogue catalogue;
    const json* models = models_of(answer);
    if (models == nullptr) return catalogue;
    for (const json& entry : *models) {
        std::optional<std::string> name = name_of(entry);
        if (!name) continue;
        std::optional<std::uint64_t> mb = above_zero(whole_mb(member(entry, "wake_vram_bytes")));
        // Also reached when "wake_vram_bytes" is below 1 MB, as that shifts to 0 and counts as
        // absent.
        if (!mb) mb = above_zero(whole_mb(member(entry, "size")));
        // Skipping before the insert means a later duplicate without a figure leaves the earlier
        // size in place.
        if (!mb) continue;
        catalogue.insert_or_assign(std::move(*name), *mb);
    }
    return catalogue;
}

std::optional<std::string> read_version(const json& answer) {
    return text_of(member(answer, "version"));
}

bool confirms_unload(const json& answer) {
    const json* reason = member(answer, "done_reason");
    if (reason == nullptr || !reason->is_string()) return false;
    const std::string& word = reason->get_ref<const std::string&>();
    // Lengths must match too, so "UNLOAD" confirms while "unload " and "unloaded" do not.
    return std::ranges::equal(word, std::string_view("unload"), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

}  // namespace tolvane::gpu_coordination
