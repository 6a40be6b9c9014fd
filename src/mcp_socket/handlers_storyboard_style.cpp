/*
 * Applies a partial change to a project's style bible and converts a bible to the form the routes
 * answer. The handler opens an update, reads the current bible through it, patches a copy, then
 * stores and commits before it notifies the host. The patch step holds the field rules, and one
 * table of aspect words serves both parsing and answering.
 */
#include "mcp_socket/handlers_storyboard_style.hpp"

#include <array>
#include <utility>

#include "infra/unicode_space.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/notify.hpp"
#include "mcp_socket/tool_call.hpp"
#include "promptkit/style_bible_store.hpp"

namespace tolvane::mcp_socket {
namespace {

using promptkit::Aspect;
using wire::SetStyleBibleParams;

constexpr std::string_view USAGE =
    "set_style_bible needs a JSON body holding a project_id and the style fields to change.";

// Read in both directions: word to aspect when patching, aspect to word when answering. An aspect
// without a row could not be set and would be answered as an empty word. The refusal text in
// apply_aspect spells the words out separately and has to be kept in step.
constexpr std::array<std::pair<std::string_view, Aspect>, 6> ASPECT_WORDS = {{
    {"cinema", Aspect::Cinema},
    {"screen", Aspect::Screen},
    {"landscape", Aspect::Landscape},
    {"poster", Aspect::Poster},
    {"plate", Aspect::Plate},
    {"square", Aspect::Square},
}};

BridgeError medium_required() {
    return BridgeError::bad_request(
        "invalid_input",
        "A style bible starts from its medium — the substrate and mark-making every render "
        "shares. Pass `medium` (e.g. \"colour illustration with black ink linework\") on the first "
        "call.");
}

std::expected<void, BridgeError> apply_aspect(promptkit::StyleBible& bible,
                                              std::string_view given) {
    const std::string_view word = trim_unicode_space(given);
    // A blank aspect changes nothing and is no error. Matching is exact after trimming: " poster "
    // is accepted, "Poster" is refused.
    if (word.empty()) return {};
    for (const auto& [name, aspect] : ASPECT_WORDS) {
        if (name == word) {
            bible.aspect = aspect;
            return {};
        }
    }
    return std::unexpected(BridgeError::bad_request(
        "invalid_input",
        "aspect must be one of \"cinema\" (2.40:1), \"screen\" (16:9), \"landscape\" (3:2), "
        "\"poster\" (2:3), \"plate\" (4:5) or \"square\" (1:1)."));
}

std::expected<promptkit::StyleBible, BridgeError> patched(
    std::optional<promptkit::StyleBible> stored, const SetStyleBibleParams& body) {
    const std::string medium(trim_unicode_space(body.medium.value_or("")));
    // A medium is required on creation, and one that is sent may not be blank. With a bible
    // stored, leaving medium out passes, while sending "  " is refused, so a patch cannot blank
    // the medium.
    if ((!stored || body.medium) && medium.empty()) return std::unexpected(medium_required());
    promptkit::StyleBible bible =
        stored ? std::move(*stored) : promptkit::StyleBible{.aspect = Aspect::Screen};
    if (body.medium) bible.medium = medium;
    if (body.palette) bible.palette = *body.palette;
    if (body.light_logic) bible.light_logic = *body.light_logic;
    // Left out, the line stays as it was; blank, it is removed; anything else is stored as sent,
    // untrimmed. Palette and light_logic have no such rule, so an empty string overwrites them.
    if (body.line) {
        bible.line = trim_unicode_space(*body.line).empty() ? std::nullopt : body.line;
    }
    if (body.aspect) TRY(apply_aspect(bible, *body.aspect));
    return bible;
}

}  // namespace

wire::StyleBible style_bible_entry(const promptkit::StyleBible& bible) {
    std::string aspect;
    for (const auto& [name, value] : ASPECT_WORDS) {
        if (value == bible.aspect) aspect = name;
    }
    // The values are matched by position and must follow the field order of wire::StyleBible.
    return {bible.medium, bible.palette, bible.light_logic, bible.line, std::move(aspect)};
}

ToolOutcome set_style_bible(const BridgeState& state, const BridgeRequest& request,
                            const AdmittedCall&) {
    auto body = decode_body<SetStyleBibleParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), USAGE));
    TRY(resolve_project(body->project_id));
    // The read comes after the write lock, so a patch racing another one
    // changes the bible the other stored, never an older copy of it.
    auto update = promptkit::StyleBibleUpdate::begin(body->project_id);
    if (!update) return std::unexpected(bridge_error_from_app_error(update.error()));
    auto stored = update->current();
    if (!stored) return std::unexpected(bridge_error_from_app_error(stored.error()));
    // A refused patch returns here, ahead of both store and commit.
    const promptkit::StyleBible bible = TRY(patched(std::move(*stored), *body));
    if (auto saved = update->store(bible, *state.clock); !saved) {
        return std::unexpected(bridge_error_from_app_error(saved.error()));
    }
    if (auto committed = update->commit(); !committed) {
        return std::unexpected(bridge_error_from_app_error(committed.error()));
    }
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Assets);
    return success(style_bible_entry(bible));
}

}  // namespace tolvane::mcp_socket
