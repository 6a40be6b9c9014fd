#pragma once
// The image routes' records (/v1/imagegen/shot and /v1/imagegen/asset-reference),
// one declaration for the sidecar and the application. They are not the
// storyboard module's GenerateShotImageInput and GenerateAssetReferenceInput:
// those are the interface's requests, camelCase with the sampler and LoRA
// settings, where an agent sends these few members and the style-bible switch.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct GenerateShotImageParams {
    std::string project_id;
    std::string shot_id;
    std::string prompt;
    std::optional<std::int64_t> seed;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<std::string> quality;
    std::optional<bool> use_subject_reference;
    std::optional<bool> from_style_bible;
};
BOOST_DESCRIBE_STRUCT(GenerateShotImageParams, (),
                      (project_id, shot_id, prompt, seed, width, height, quality,
                       use_subject_reference, from_style_bible))
constexpr auto json_record(std::type_identity<GenerateShotImageParams>) {
    return json::record(TOOL_RECORD, absent_ok("seed"), absent_ok("width"), absent_ok("height"),
                        absent_ok("quality"), absent_ok("use_subject_reference"),
                        absent_ok("from_style_bible"));
}

// The two image ids and prompts are written as null while unknown.
struct GenerateShotImageResult {
    std::optional<std::string> generation_id;
    std::string shot_id;
    std::string status;
    std::optional<std::string> prompt;
};
BOOST_DESCRIBE_STRUCT(GenerateShotImageResult, (), (generation_id, shot_id, status, prompt))
constexpr auto json_record(std::type_identity<GenerateShotImageResult>) {
    return json::record({}, defaulted("status"));
}

struct GenerateAssetReferenceParams {
    std::string project_id;
    std::string asset_version_id;
    std::optional<std::string> prompt_override;
    std::optional<std::int64_t> seed;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<bool> from_style_bible;
};
BOOST_DESCRIBE_STRUCT(GenerateAssetReferenceParams, (),
                      (project_id, asset_version_id, prompt_override, seed, width, height,
                       from_style_bible))
constexpr auto json_record(std::type_identity<GenerateAssetReferenceParams>) {
    return json::record(TOOL_RECORD, absent_ok("prompt_override"), absent_ok("seed"),
                        absent_ok("width"), absent_ok("height"), absent_ok("from_style_bible"));
}

struct GenerateAssetReferenceResult {
    std::optional<std::string> reference_image_id;
    std::string asset_version_id;
    std::string status;
    std::optional<std::string> prompt;
};
BOOST_DESCRIBE_STRUCT(GenerateAssetReferenceResult, (),
                      (reference_image_id, asset_version_id, status, prompt))
constexpr auto json_record(std::type_identity<GenerateAssetReferenceResult>) {
    return json::record({}, defaulted("status"));
}

}  // namespace tolvane::wire
