// The prompt kit's command table. Each body opens the project database for
// its one call and drops the connection before it answers.

#include "promptkit/commands.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/routed.hpp"
#include "promptkit/asset_payload.hpp"
#include "promptkit/library.hpp"
#include "promptkit/preview_records.hpp"
#include "promptkit/previews.hpp"
#include "promptkit/style_bible_store.hpp"
#include "promptkit_compiler/form_spec.hpp"
#include "promptkit_compiler/lint.hpp"
#include "promptkit_compiler/style_presets.hpp"
#include "storyboard/asset_version_payload.hpp"
#include "storyboard/shot_prompt_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit::commands {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;
using std::string_view;

// routed takes a function's address as a template argument, so this wrapper gives the table a
// function to bind and fixes the signature the command is built from. It needs no project, hence
// no connection and no Result.
std::vector<FormSection> promptkit_form_spec() {
    return form_spec();
}

// The three views need to last just for the call: a Diagnostic owns its strings, so the findings
// outlive the text they came from.
std::vector<Diagnostic> promptkit_lint_field(string_view section_id, string_view field_key,
                                             string_view text) {
    return lint_form_field(section_id, field_key, text);
}

// Both presets are built anew on each call and come back in the order written here, so a caller
// that edits one does not change what the next call returns.
std::vector<PkStylePreset> promptkit_style_presets() {
    return {{"shonen_manga", "Shonen manga", preset_shonen_manga()},
            {"cinematic_concept_art", "Cinematic concept art", preset_cinematic_concept_art()}};
}

// The result has two layers: an error means the load failed, while an empty optional is a success
// with no style bible to give. Merging them would make a project without a bible look like a
// failed read. The loader takes the project id, so no connection is opened here.
Result<std::optional<StyleBible>> promptkit_get_style_bible(string_view project_id) {
    return load_style_bible(project_id);
}

// The style arrives as a typed record, unlike the shot and asset payloads, which arrive as text,
// so this body has nothing to parse. The store function takes the project id and no connection.
Result<void> promptkit_save_style_bible(string_view project_id, const StyleBible& style) {
    return save_style_bible(project_id, style);
}

// `mode` has three states: absent, false and true. It has to travel as an optional, because
// turning it into a plain bool would make "leave the mode alone" read as "switch it off". The same
// holds for `shot_json`, where an absent text and an empty one are different requests.
Result<void> promptkit_set_shot(string_view project_id, string_view shot_id,
                                std::optional<bool> mode,
                                const std::optional<std::string>& shot_json) {
    auto db = TRY(storyboard::open_storyboard_db(project_id));
    return storyboard::write_shot_promptkit_payload(db, project_id, shot_id, mode, shot_json);
}

Result<std::vector<PkAssetRow>> promptkit_list_assets(string_view project_id) {
    auto db = TRY(storyboard::open_storyboard_db(project_id));
    // Loads the full library, though just the index is used, because the structured flag is
    // settled by reading each payload. An asset whose payload is present but does not read is
    // therefore listed with structured = false, in agreement with what a compile resolves against.
    const PromptkitLibrary library = TRY(load_library(db, project_id));
    std::vector<PkAssetRow> rows;
    // The index map is ordered by asset id, so the rows come out in that order, not by name or
    // type.
    for (const auto& [id, entry] : library.index) {
        rows.push_back({id, entry.name, entry.asset_type, entry.structured});
    }
    return rows;
}

// The text comes back as an owned string, so it stays valid after the connection closes at the end
// of this body.
Result<std::string> promptkit_get_asset(string_view project_id, string_view asset_version_id) {
    auto db = TRY(storyboard::open_storyboard_db(project_id));
    return storyboard::read_asset_payload(db, asset_version_id);
}

// Goes through write_asset_payload instead of calling the storyboard's store_asset_payload
// directly, since the check against the asset's type happens there. A direct call would store text
// that does not read as a record.
Result<void> promptkit_set_asset(string_view project_id, string_view asset_version_id,
                                 string_view json) {
    auto db = TRY(storyboard::open_storyboard_db(project_id));
    return write_asset_payload(db, asset_version_id, json);
}

// The shot comes from `shot_json` and no shot id is passed, so the preview follows the editor's
// text and not a stored row. The connection is there for the project data the shot refers to.
Result<PkPreview> promptkit_compile_shot_preview(string_view project_id, string_view shot_json,
                                                 std::optional<storyboard::ComfyQuality> quality) {
    auto db = TRY(storyboard::open_storyboard_db(project_id));
    return compile_shot_preview(db, project_id, shot_json, quality);
}

// Takes an id and no payload, so it compiles what is stored. Unlike a shot preview, an edit in the
// asset form shows up here once promptkit_set_asset has saved it.
Result<PkPreview> promptkit_compile_asset_preview(string_view project_id,
                                                  string_view asset_version_id) {
    auto db = TRY(storyboard::open_storyboard_db(project_id));
    return compile_asset_preview(db, project_id, asset_version_id);
}

// Each entry ties a function above to its number, name and parameter names, and the names stand in
// the order of the function's parameters. Names are written by hand, so renaming a function or
// parameter leaves the text here as it was. The eight functions that return a Result name
// ErrorRoad::DisplayText; the three that cannot fail leave it out.
constexpr command::Command COMMANDS[] = {
    routed<&promptkit_form_spec>(
        207, "promptkit_form_spec", Mode::Sync,
        " Every form the Library and compiled-shot screens render, in display order.", {}),
    routed<&promptkit_lint_field>(
        208, "promptkit_lint_field", Mode::Sync,
        " Lints one field as the user types. Routing is by the pair of `section_id` and "
        "`field_key`, because three fields have rules that the generic field lint does not "
        "run: a location's terrain noun (the blocking bounded-object rule), a garment row "
        "(period-not-garment) and age markers (numeric age). The `garments` field is linted "
        "one row at a time: the form renders it as a list of text rows, and the diagnostic "
        "has to land on the row the user is typing in.",
        {"section_id", "field_key", "text"}),
    routed<&promptkit_style_presets>(
        209, "promptkit_style_presets", Mode::Sync,
        " The two verified starting points for a project's style bible.", {}),
    routed<&promptkit_get_style_bible>(210, "promptkit_get_style_bible", Mode::Sync, "",
                                       {"project_id"}, ErrorRoad::DisplayText),
    routed<&promptkit_save_style_bible>(211, "promptkit_save_style_bible", Mode::Sync, "",
                                        {"project_id", "style"}, ErrorRoad::DisplayText),
    routed<&promptkit_set_shot>(
        212, "promptkit_set_shot", Mode::Sync,
        " Persists the shot's compiled-mode flag and/or its structured payload; each of the "
        "two that is null leaves the stored value unchanged. It is a command of its own "
        "rather than two more fields on `update_storyboard_shot`, because that command's "
        "surface is frozen at its first version and its merge shape (a null field keeps the "
        "stored value) cannot express flipping the mode while keeping the payload.",
        {"project_id", "shot_id", "mode", "shot_json"}, ErrorRoad::DisplayText),
    routed<&promptkit_list_assets>(
        213, "promptkit_list_assets", Mode::Sync,
        " Every asset in the project, with whether it carries a structured payload. The "
        "compiled shot panel's location / cast / item pickers offer only the structured ones "
        "and render the rest as disabled rows linking to the Library (U2b) — which needs the "
        "WHOLE index, not just the structured slice.",
        {"project_id"}, ErrorRoad::DisplayText),
    routed<&promptkit_get_asset>(
        214, "promptkit_get_asset", Mode::Sync,
        " Returns the version's raw `promptkit_json`, or the empty text when the version has "
        "never been structured. The composer renders the structured form against this object "
        "and posts it straight back.",
        {"project_id", "asset_version_id"}, ErrorRoad::DisplayText),
    routed<&promptkit_set_asset>(
        215, "promptkit_set_asset", Mode::Sync,
        " Persists the version's structured payload; the empty text clears it (back to "
        "freeform). The payload is validated against the asset's own type before it is "
        "stored.",
        {"project_id", "asset_version_id", "json"}, ErrorRoad::DisplayText),
    routed<&promptkit_compile_shot_preview>(
        216, "promptkit_compile_shot_preview", Mode::Sync,
        " Compiles the passed shot, which may be unsaved, against the saved library and style "
        "bible. `quality` is nullable to match the generate inputs and the editor's dispatch, "
        "which sends null when the quality is not gated; null stands for the quality "
        "\"draft\". The quality is applied to the shot before the compile, so that the "
        "previewed canvas is the canvas that renders.",
        {"project_id", "shot_json", "quality"}, ErrorRoad::DisplayText),
    routed<&promptkit_compile_asset_preview>(
        217, "promptkit_compile_asset_preview", Mode::Sync,
        " Compiles an asset version's own reference image: a character's turnaround sheet or "
        "a location's empty plate. Both always compile at the quality \"final\" inside the "
        "prompt kit, so the command takes no quality argument.",
        {"project_id", "asset_version_id"}, ErrorRoad::DisplayText),
};

}  // namespace
}  // namespace tolvane::promptkit::commands

namespace tolvane::promptkit {

// The span points into a constexpr array at namespace scope, so it stays valid for the whole run
// and nothing is copied. Its length comes from the array, so a new entry needs no change here.
std::span<const command::Command> command_table() {
    return commands::COMMANDS;
}

}  // namespace tolvane::promptkit
