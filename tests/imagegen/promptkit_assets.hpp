#pragma once
// The structured assets a compiled shot reads, planted in a project with
// direct SQL, the project's style bible, and a shot that compiles.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "infra/sqlite.hpp"
#include "promptkit/style_bible_store.hpp"
#include "storyboard/shot_prompt_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

// An asset with one current version "{id}-v1" holding `payload`.
inline void plant_asset(storyboard::StoryboardDb& db, std::string_view project_id,
                        std::string_view asset_id, std::string_view type,
                        std::string_view payload) {
    const std::string version = std::string(asset_id) + "-v1";
    auto asset = db.execute(
        "INSERT INTO assets (id, project_id, asset_type, current_version_id, created_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, 't', 't')",
        asset_id, project_id, type, version);
    auto made = db.execute(
        "INSERT INTO asset_versions (id, asset_id, version_number, name, created_at, "
        "promptkit_json) VALUES (?1, ?2, 1, ?3, 't', ?4)",
        version, asset_id, asset_id, payload);
    if (!asset || !made) throw std::runtime_error("could not plant asset " + std::string(asset_id));
}

inline void plant_style_bible(std::string_view project_id) {
    auto saved = promptkit::save_style_bible(
        project_id, {.medium = "ink wash", .palette = "indigo coats", .light_logic = "one lamp"});
    if (!saved) throw std::runtime_error(saved.error().display());
}

// The shot in Compiled mode with structured data that compiles: a yard at
// `framing` with `cast_size` characters ("cast-1", ...) at medium scale.
inline void plant_compilable_shot(storyboard::StoryboardDb& db, std::string_view project_id,
                                  std::string_view shot_id,
                                  std::string_view framing = "wide_establishing",
                                  std::size_t cast_size = 0) {
    plant_asset(db, project_id, "yard", "location", R"({"terrain_noun":"a yard"})");
    plant_style_bible(project_id);
    nlohmann::json cast = nlohmann::json::array();
    for (std::size_t member = 1; member <= cast_size; ++member) {
        const std::string character = "cast-" + std::to_string(member);
        plant_asset(db, project_id, character, "character", R"({"garments":["a red cap"]})");
        cast.push_back({{"character_id", character}, {"placement", "together"}});
    }
    const std::string payload = nlohmann::json{
        {"location_id", "yard"},
        {"cast", cast},
        {"item_ids", nlohmann::json::array()},
        {"beat", ""},
        {"framing", framing},
        {"subject_scale", "medium"},
        {"camera_height", "eye"},
        {"quality", "draft"}}.dump();
    if (!storyboard::write_shot_promptkit_payload(db, project_id, shot_id, true, payload))
        throw std::runtime_error("could not write the shot's structured data");
}

}  // namespace tolvane::imagegen
