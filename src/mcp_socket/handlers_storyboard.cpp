/*
 * Serves the three shot calls: listing, creating or changing, and deleting. Each handler decodes
 * its parameters first, then hands the work to the storyboard store or to the helpers here, and a
 * failed step ends the call as a BridgeError. A listing takes one of two paths: a named shot is
 * read with its own rows, while a wider listing reads whole tables and deals the rows out per
 * shot. A delete notifies the host only after the store reports success, so a refused one sends
 * nothing.
 */
#include "mcp_socket/handlers_storyboard.hpp"

#include <filesystem>
#include <mutex>

#include "mcp_socket/bridge_path.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/notify.hpp"
#include "mcp_socket/query_string.hpp"
#include "mcp_socket/shot_entry.hpp"
#include "mcp_socket/shot_upsert.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/file_records.hpp"
#include "storyboard/listed_shot_rows.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {
namespace {

using wire::DeleteShotParams;
using wire::ListShotsParams;
using wire::UpsertShotParams;

constexpr std::string_view LIST_USAGE =
    "list_shots needs a project_id, plus an optional file_path or shot_id.";
constexpr std::string_view UPSERT_USAGE =
    "upsert_shot needs a JSON body holding a project_id, plus either a shot_id to change or the "
    "file_path and paragraph range for a new shot.";
constexpr std::string_view DELETE_USAGE =
    "delete_shot needs a JSON body holding a project_id and the shot_id to remove.";

// An absent value and an empty one count alike as not given. An empty file_path therefore lists
// the whole project, and an empty shot_id does not select a single shot.
bool given(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// A listed shot's rows out of those read for the whole listing; none when it has none.
template <class Row>
std::vector<Row> take_rows(storyboard::RowsByShot<Row>& rows, const std::string& shot_id) {
    // Extracting unlinks the node, so the rows can be moved out instead of copied. Each shot's
    // rows can be taken just once: a second call with the same id finds no node and returns an
    // empty vector, as does an id that never had rows.
    auto node = rows.extract(shot_id);
    return node ? std::move(node.mapped()) : std::vector<Row>{};
}

// Every shot of the project or of one file, each row table read once for the
// whole listing rather than once per shot.
std::expected<wire::ShotsResult, BridgeError> listed_shot_entries(const ListShotsParams& query,
                                                                  const RunSnapshot* runs) {
    // Left unset, this makes each query below cover the whole project. When a file is named, the
    // resolved relative path is used for the shots, the items and the stills alike, so all three
    // reads select by the same path.
    std::optional<std::string> file_path;
    if (given(query.file_path)) {
        file_path = TRY(resolve_bridge_lookup(query.project_id, *query.file_path)).relative;
    }
    auto db = storyboard::open_storyboard_db(query.project_id);
    if (!db) return std::unexpected(bridge_error_from_app_error(db.error()));
    auto shots = storyboard::list_shots(*db, query.project_id, file_path);
    if (!shots) return std::unexpected(bridge_error_from_app_error(shots.error()));
    auto items = storyboard::list_listed_shot_items(*db, query.project_id, file_path);
    if (!items) return std::unexpected(bridge_error_from_app_error(items.error()));
    // Unset means that stills were not asked for, which differs from a map without rows. The
    // generations are read only when the caller passed a run snapshot, so a plain listing skips
    // that query.
    std::optional<storyboard::RowsByShot<storyboard::StoryboardShotGeneration>> stills;
    if (runs != nullptr) {
        auto read = storyboard::query_listed_shot_generations(*db, query.project_id, file_path);
        if (!read) return std::unexpected(bridge_error_from_app_error(read.error()));
        stills = std::move(*read);
    }
    const std::filesystem::path shot_images = storyboard::shot_images_dir(query.project_id);
    ParagraphIdCache paragraphs;
    wire::ShotsResult result;
    result.shots.reserve(shots->size());
    for (auto& shot : *shots) {
        // Both take_rows calls read shot.id, so they have to come before the shot is moved into
        // shot_entry.
        ShotRows rows{.items = take_rows(*items, shot.id)};
        if (stills) rows.stills = take_rows(*stills, shot.id);
        // The paragraph cache is declared outside the loop and passed to each call, so the entries
        // of one listing share it.
        result.shots.push_back(shot_entry(query.project_id, std::move(shot), std::move(rows),
                                          shot_images, paragraphs, runs));
    }
    return result;
}

// The one shot the query names, its rows read for it alone.
std::expected<wire::ShotsResult, BridgeError> one_shot_entry(const ListShotsParams& query,
                                                             const RunSnapshot* runs) {
    // The shot and its rows are read on one connection; a database that
    // cannot be opened is told as the shot's lookup tells it.
    auto db = storyboard::open_storyboard_db(query.project_id);
    if (!db) return std::unexpected(bridge_error_for_shot(db.error(), *query.shot_id));
    auto shot = storyboard::load_shot(*db, query.project_id, *query.shot_id);
    if (!shot) return std::unexpected(bridge_error_for_shot(shot.error(), *query.shot_id));
    ParagraphIdCache paragraphs;
    wire::ShotsResult result;
    result.shots.push_back(
        TRY(build_shot_entry(*db, query.project_id, std::move(*shot), paragraphs, runs)));
    return result;
}

// Returns the error, or nullopt when the still was deleted, so a filled result means failure. The
// caller must have made sure that generation_id is present, since it is dereferenced without a
// test.
std::optional<BridgeError> delete_generation(const DeleteShotParams& body) {
    auto db = storyboard::open_storyboard_db(body.project_id);
    if (!db) return bridge_error_from_app_error(db.error());
    // The delete further down takes just the project and the generation id. That the still belongs
    // to the named shot has to be established here; otherwise an id from another shot would delete
    // that shot's still. A shot without rows leaves the flag false and ends in not_found.
    auto rows = storyboard::query_shot_generations(*db, body.project_id, body.shot_id);
    if (!rows) return bridge_error_from_app_error(rows.error());
    bool of_this_shot = false;
    for (const auto& row : *rows) of_this_shot = of_this_shot || row.id == *body.generation_id;
    if (!of_this_shot) {
        return BridgeError::not_found("not_found",
                                      "That shot has no generated image with that id in Tolvane "
                                      "Studio. Nothing was deleted.")
            .with_data({{"generation_id", *body.generation_id}, {"shot_id", body.shot_id}});
    }
    auto deleted = storyboard::delete_shot_generation_inner(body.project_id, *body.generation_id);
    if (!deleted) return bridge_error_from_app_error(deleted.error());
    return std::nullopt;
}

}  // namespace

ToolOutcome list_shots(const BridgeState& state, const BridgeRequest& request,
                       const AdmittedCall&) {
    auto query = decode_query<ListShotsParams>(request.query);
    if (!query) return std::unexpected(BridgeError::bad_request("invalid_input", LIST_USAGE));
    TRY(resolve_project(query->project_id));
    // Must outlive runs_seen, which points into it. Besides carrying the runs, the pointer tells
    // both listing helpers whether generations were requested: null means they were not, which is
    // also the default when the parameter is left out.
    std::optional<RunSnapshot> runs;
    if (query->include_generations.value_or(false)) {
        runs.emplace(state.runs, RunKind::ShotImage, query->project_id);
    }
    const RunSnapshot* runs_seen = runs ? &*runs : nullptr;
    // A shot_id wins over a file_path, because one_shot_entry does not look at the path. With
    // shot_id "s1" and file_path "a.md" the answer is shot s1 alone; with shot_id "" it is the
    // shots of a.md.
    return success(TRY(given(query->shot_id) ? one_shot_entry(*query, runs_seen)
                                             : listed_shot_entries(*query, runs_seen)));
}

ToolOutcome upsert_shot(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall&) {
    auto body = decode_body<UpsertShotParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), UPSERT_USAGE));
    // A request that names a paragraph checks and writes its anchor while no
    // file write can renumber that document's paragraphs.
    std::unique_lock lock(*state.file_lock, std::defer_lock);
    // Either end of the range is enough to need the lock. Once taken it is held until the function
    // returns, so it spans the check and the write inside upsert_shot_checked; a body that names
    // neither paragraph does not wait for it.
    if (body->start_paragraph_id || body->end_paragraph_id) lock.lock();
    auto result = upsert_shot_checked(*body, *state.clock);
    if (!result) return std::unexpected(std::move(result).error());
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Shots);
    return success(*result);
}

ToolOutcome delete_shot(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall&) {
    auto body = decode_body<DeleteShotParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), DELETE_USAGE));
    TRY(resolve_project(body->project_id));
    // Looking the shot up first makes an unknown shot_id fail as a shot error, before the
    // generation id is examined. The loaded shot itself is not used further.
    if (auto shot = storyboard::load_shot(body->project_id, body->shot_id); !shot) {
        return std::unexpected(bridge_error_for_shot(shot.error(), body->shot_id));
    }
    if (body->generation_id) {
        // An empty id names no still; it never widens into deleting the shot.
        if (body->generation_id->empty()) {
            return std::unexpected(
                BridgeError::bad_request(
                    "invalid_input",
                    "generation_id is empty. Pass the id of one of the shot's generated images, "
                    "or leave generation_id out to delete the whole shot.")
                    .with_data({{"generation_id", ""}, {"shot_id", body->shot_id}}));
        }
        // Both presence and non-emptiness of generation_id are settled by now, as
        // delete_generation requires. The branch that deletes the whole shot is reached only when
        // the field was left out.
        if (auto failed = delete_generation(*body)) return std::unexpected(std::move(*failed));
    } else if (auto deleted = storyboard::delete_shot(body->project_id, body->shot_id); !deleted) {
        return std::unexpected(bridge_error_for_shot(deleted.error(), body->shot_id));
    }
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Shots);
    return success(wire::DeletedResult{.deleted = true});
}

}  // namespace tolvane::mcp_socket
