// The catalogue lines of the promptkit commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/unbuilt_commands.hpp"
#include "promptkit/preview_records.hpp"
#include "servers/promptkit/diagnostic.hpp"
#include "servers/promptkit/form_records.hpp"
#include "servers/promptkit/style_bible.hpp"
#include "storyboard/comfy_quality.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

// The first template argument gives the result form, and the rest are the argument types, matched
// by index to the names in braces. In `promptkit_set_shot` four types meet four names, so `mode`
// is the nullable bool and `shot_json` the nullable text. A differing count stops the build,
// because `unbuilt` is consteval and throws. Two swapped names of one type, such as `project_id`
// and `shot_id`, still compile and would only show in the generated signature. `Fallible` lines
// get a text error in their descriptor, while `Value` lines leave it unset. Positions run from 207
// to 217 without a gap, in table order.
constexpr command::Command LINES[] = {
    unbuilt<Value<std::vector<tolvane::promptkit::FormSection>>>(
        207, "promptkit_form_spec", Mode::Sync, "prompt kit",
        " Every form the Library and compiled-shot screens render, in display order.", {}),
    unbuilt<Value<std::vector<tolvane::promptkit::Diagnostic>>, std::string, std::string,
            std::string>(
        208, "promptkit_lint_field", Mode::Sync, "prompt kit",
        " Lints one field as the user types. Routing is by the pair of `section_id` and "
        "`field_key`, because three fields have rules that the generic field lint does not "
        "run: a location's terrain noun (the blocking bounded-object rule), a garment row "
        "(period-not-garment) and age markers (numeric age). The `garments` field is linted "
        "one row at a time: the form renders it as a list of text rows, and the diagnostic "
        "has to land on the row the user is typing in.",
        {"section_id", "field_key", "text"}),
    unbuilt<Value<std::vector<tolvane::promptkit::PkStylePreset>>>(
        209, "promptkit_style_presets", Mode::Sync, "prompt kit",
        " The two verified starting points for a project's style bible.", {}),
    unbuilt<Fallible<std::optional<tolvane::promptkit::StyleBible>>, std::string>(
        210, "promptkit_get_style_bible", Mode::Sync, "prompt kit", "", {"project_id"}),
    unbuilt<Fallible<Unit>, std::string, tolvane::promptkit::StyleBible>(
        211, "promptkit_save_style_bible", Mode::Sync, "prompt kit", "", {"project_id", "style"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::optional<bool>,
            std::optional<std::string>>(
        212, "promptkit_set_shot", Mode::Sync, "prompt kit",
        " Persists the shot's compiled-mode flag and/or its structured payload; each of the "
        "two that is null leaves the stored value unchanged. It is a command of its own "
        "rather than two more fields on `update_storyboard_shot`, because that command's "
        "surface is frozen at its first version and its merge shape (a null field keeps the "
        "stored value) cannot express flipping the mode while keeping the payload.",
        {"project_id", "shot_id", "mode", "shot_json"}),
    unbuilt<Fallible<std::vector<tolvane::promptkit::PkAssetRow>>, std::string>(
        213, "promptkit_list_assets", Mode::Sync, "prompt kit",
        " Every asset in the project, with whether it carries a structured payload. The "
        "compiled shot panel's location / cast / item pickers offer only the structured ones "
        "and render the rest as disabled rows linking to the Library (U2b) — which needs the "
        "WHOLE index, not just the structured slice.",
        {"project_id"}),
    unbuilt<Fallible<std::string>, std::string, std::string>(
        214, "promptkit_get_asset", Mode::Sync, "prompt kit",
        " Returns the version's raw `promptkit_json`, or the empty text when the version has "
        "never been structured. The composer renders the structured form against this object "
        "and posts it straight back.",
        {"project_id", "asset_version_id"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        215, "promptkit_set_asset", Mode::Sync, "prompt kit",
        " Persists the version's structured payload; the empty text clears it (back to "
        "freeform). The payload is validated against the asset's own type before it is "
        "stored.",
        {"project_id", "asset_version_id", "json"}),
    unbuilt<Fallible<tolvane::promptkit::PkPreview>, std::string, std::string,
            std::optional<tolvane::storyboard::ComfyQuality>>(
        216, "promptkit_compile_shot_preview", Mode::Sync, "prompt kit",
        " Compiles the passed shot, which may be unsaved, against the saved library and style "
        "bible. `quality` is nullable to match the generate inputs and the editor's dispatch, "
        "which sends null when the quality is not gated; null stands for the quality "
        "\"draft\". The quality is applied to the shot before the compile, so that the "
        "previewed canvas is the canvas that renders.",
        {"project_id", "shot_json", "quality"}),
    unbuilt<Fallible<tolvane::promptkit::PkPreview>, std::string, std::string>(
        217, "promptkit_compile_asset_preview", Mode::Sync, "prompt kit",
        " Compiles an asset version's own reference image: a character's turnaround sheet or "
        "a location's empty plate. Both always compile at the quality \"final\" inside the "
        "prompt kit, so the command takes no quality argument.",
        {"project_id", "asset_version_id"}),
};

}  // namespace

// Gives code outside this file its one way to the table, since `LINES` sits in an unnamed
// namespace and has internal linkage. That is also why the sibling command files can each call
// their own table `LINES` without a clash at link time. The lines hold no registered types yet:
// each carries a pointer to its `describe_unbuilt` instantiation, and the argument and result
// shapes enter a type registry only when that function is called with one.
std::span<const command::Command> promptkit_commands() {
    // The array converts to a span that takes its length from the array type, here 11 lines, so
    // adding or removing a line needs no count changed. Nothing is copied. The span stays valid
    // for the whole run because `LINES` has static storage, and its names and texts are views of
    // string literals, which live as long.
    return LINES;
}

}  // namespace tolvane::ipc
