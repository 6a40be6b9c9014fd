#pragma once
// The project's settings row: what the project wizard and the settings screen
// chose (description, genre, target length, type and template, assistant
// preferences, four feature switches, page width, image defaults). One row per
// project in `project_settings`; everyone else reads it through
// load_project_settings.
//
// Errors: load_project_settings returns the AppError of open_project_db
// unchanged (NotFound "Project database not found for '{}'" when the project
// has no database) and DatabaseError with SQLite's message for a failing
// statement or a row that breaks the reading rules; the save and the deletion
// fail the same way. A save for a project without a database writes nothing
// and creates nothing.
// Threads: any thread; every call opens its own connection and closes it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/json/options.hpp"
#include "infra/result.hpp"

namespace tolvane::project {

//  Represents project settings from the wizard (project type, AI preferences, etc.)
struct ProjectSettings {
    std::string project_id;
    std::optional<std::string> description;
    std::optional<std::string> genre;
    std::optional<std::int32_t> target_word_count;
    std::optional<std::string> project_type;
    std::optional<std::string> template_;  // "template" on the wire and in the table
    std::optional<std::string> ai_model;
    std::optional<std::string> ai_style;
    bool enable_auto_suggestions = true;
    bool enable_tts = false;
    bool enable_image_gen = false;
    bool enable_audio_enhancement = true;
    std::optional<std::string> editor_page_width;
    std::optional<std::string> image_default_positive;
    std::optional<std::string> image_default_negative;
    std::optional<std::string> image_default_aspect_ratio;
    std::optional<double> image_default_cfg_scale;
    std::optional<std::int32_t> image_default_steps;
    std::optional<std::string> image_default_style;
    std::string created_at;
    std::string updated_at;

    bool operator==(const ProjectSettings&) const = default;
};
BOOST_DESCRIBE_STRUCT(ProjectSettings, (),
                      (project_id, description, genre, target_word_count, project_type, template_,
                       ai_model, ai_style, enable_auto_suggestions, enable_tts, enable_image_gen,
                       enable_audio_enhancement, editor_page_width, image_default_positive,
                       image_default_negative, image_default_aspect_ratio, image_default_cfg_scale,
                       image_default_steps, image_default_style, created_at, updated_at))

// Absent optional values are left out of the JSON object, never written as null.
constexpr auto json_record(std::type_identity<ProjectSettings>) {
    using json::Flag;
    return json::record({}, json::field("description", Flag::SkipIfAbsent),
                        json::field("genre", Flag::SkipIfAbsent),
                        json::field("target_word_count", Flag::SkipIfAbsent),
                        json::field("project_type", Flag::SkipIfAbsent),
                        json::field("template_", "template", Flag::SkipIfAbsent),
                        json::field("ai_model", Flag::SkipIfAbsent),
                        json::field("ai_style", Flag::SkipIfAbsent),
                        json::field("editor_page_width", Flag::SkipIfAbsent),
                        json::field("image_default_positive", Flag::SkipIfAbsent),
                        json::field("image_default_negative", Flag::SkipIfAbsent),
                        json::field("image_default_aspect_ratio", Flag::SkipIfAbsent),
                        json::field("image_default_cfg_scale", Flag::SkipIfAbsent),
                        json::field("image_default_steps", Flag::SkipIfAbsent),
                        json::field("image_default_style", Flag::SkipIfAbsent));
}

// The one argument of a save, with camelCase keys; every field but the id may
// be missing or null.
// A missing switch takes its default here, a missing value is stored as NULL.
struct SaveProjectSettingsInput {
    std::string project_id;
    std::optional<std::string> description;
    std::optional<std::string> genre;
    std::optional<std::int32_t> target_word_count;
    std::optional<std::string> project_type;
    std::optional<std::string> template_;
    std::optional<std::string> ai_model;
    std::optional<std::string> ai_style;
    std::optional<bool> enable_auto_suggestions;
    std::optional<bool> enable_tts;
    std::optional<bool> enable_image_gen;
    std::optional<bool> enable_audio_enhancement;
    std::optional<std::string> editor_page_width;
    std::optional<std::string> image_default_positive;
    std::optional<std::string> image_default_negative;
    std::optional<std::string> image_default_aspect_ratio;
    std::optional<double> image_default_cfg_scale;
    std::optional<std::int32_t> image_default_steps;
    std::optional<std::string> image_default_style;
};
BOOST_DESCRIBE_STRUCT(SaveProjectSettingsInput, (),
                      (project_id, description, genre, target_word_count, project_type, template_,
                       ai_model, ai_style, enable_auto_suggestions, enable_tts, enable_image_gen,
                       enable_audio_enhancement, editor_page_width, image_default_positive,
                       image_default_negative, image_default_aspect_ratio, image_default_cfg_scale,
                       image_default_steps, image_default_style))

constexpr auto json_record(std::type_identity<SaveProjectSettingsInput>) {
    return json::record({.casing = json::Casing::Camel, .name = "SaveProjectSettingsInput"},
                        json::field("template_", "template"));
}

// The command get_project_settings: the stored row, or nullopt when the
// project has none.
Result<std::optional<ProjectSettings>> load_project_settings(std::string_view project_id);

// Stores every column in one statement (keeping the row's first created_at),
// then runs the steps registered for saved settings (project/hooks.hpp: the
// writing-context files). The answer carries this save's time as both
// created_at and updated_at.
Result<ProjectSettings> save_project_settings(const SaveProjectSettingsInput& input,
                                              const Clock& clock = system_clock());

// A change of some settings that keeps the others: `change` edits the stored
// row (without one, the row a save of nothing but the id would store), read
// and written back in one BEGIN IMMEDIATE transaction, so two callers changing
// different settings at once both keep their change. The row keeps its first
// created_at. Then, as a save, runs the steps registered for saved settings
// and answers with this save's time as both created_at and updated_at.
// The errors of load_project_settings and save_project_settings.
Result<ProjectSettings> change_project_settings(std::string_view project_id,
                                                const std::function<void(ProjectSettings&)>& change,
                                                const Clock& clock = system_clock());
Result<void> delete_project_settings(std::string_view project_id);

}  // namespace tolvane::project
