#include "mcp_socket/handlers_files.hpp"

#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "audio/narrated_tracks.hpp"
#include "documents/markdown_to_tiptap.hpp"
#include "documents/sidecar_paragraphs.hpp"
#include "documents/sidecar_synthesis.hpp"
#include "infra/log.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_path.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/narration_file.hpp"
#include "mcp_socket/notify.hpp"
#include "mcp_socket/query_string.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/answer_limits.hpp"
#include "mcp_wire/records/file_records.hpp"
#include "project/document_order.hpp"
#include "project/file_contents.hpp"
#include "project/file_tree.hpp"
#include "project/sidecar_path.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;
using project::tiptap::SidecarParagraph;
using wire::DeletedResult;
using wire::DeletePathParams;
using wire::Paragraph;
using wire::ReadFileResult;
using wire::WriteFileParams;
using wire::WriteFileResult;

constexpr std::string_view READ_USAGE = "read_file needs both a project_id and a file_path.";
constexpr std::string_view WRITE_USAGE =
    "write_file needs a JSON body holding a project_id, a file_path, and the file's content.";
constexpr std::string_view DELETE_USAGE =
    "delete_path needs a JSON body holding a project_id and the path to remove.";

std::vector<Paragraph> to_paragraphs(const std::vector<SidecarParagraph>& paragraphs) {
    std::vector<Paragraph> out;
    out.reserve(paragraphs.size());
    for (const auto& paragraph : paragraphs) out.push_back({paragraph.id, paragraph.text});
    return out;
}

void notify_files_changed(const BridgeState& state, std::string_view project_id) {
    for (McpDataDomain domain :
         {McpDataDomain::Files, McpDataDomain::Narration, McpDataDomain::Shots}) {
        notify_data_changed(*state.host, project_id, domain);
    }
}

BridgeError oversized_tables_error() {
    return BridgeError::bad_request(
        "invalid_input",
        fmt::format("That content's tables hold more cells than a file of its length may keep "
                    "(one cell for every {} bytes of the file, beyond the first {} cells), so "
                    "nothing was written. Put more text in each cell, or split the table across "
                    "files.",
                    project::tiptap::MARKDOWN_BYTES_PER_TABLE_CELL,
                    project::tiptap::TABLE_CELL_ALLOWANCE));
}

// An answer the agent's MCP client could not read: the call is refused with
// what to do instead, before a write writes anything.
BridgeError answer_too_large_error(std::size_t answer_bytes, std::string_view consequence) {
    return BridgeError::with_status(
               413, "answer_too_large",
               fmt::format("That file's answer would be {}. {}",
                           wire::over_answer_limit(answer_bytes, wire::TOOL_RESULT_LIMIT_BYTES),
                           consequence))
        .with_data(
            {{"answer_bytes", answer_bytes}, {"limit_bytes", wire::TOOL_RESULT_LIMIT_BYTES}});
}

constexpr std::string_view WRITE_TOO_LARGE =
    "It holds every paragraph with its id, so nothing was written. Split the content into smaller "
    "files and write each one.";
constexpr std::string_view READ_TOO_LARGE =
    "Ask the user to split the file into smaller files in Tolvane Studio.";
constexpr std::string_view PARAGRAPHS_TOO_LARGE =
    "Read it without include_paragraphs, or split the file into smaller files.";

// The text of a read's answer, or its refusal when it would be too long.
ToolOutcome read_answer(ReadFileResult result) {
    std::string answer = json::to_text(result);
    if (answer.size() <= wire::TOOL_RESULT_LIMIT_BYTES) return answer;
    if (result.paragraphs) {
        result.paragraphs.reset();
        if (json::to_text(result).size() <= wire::TOOL_RESULT_LIMIT_BYTES) {
            return std::unexpected(answer_too_large_error(answer.size(), PARAGRAPHS_TOO_LARGE));
        }
    }
    return std::unexpected(answer_too_large_error(answer.size(), READ_TOO_LARGE));
}

// The document as TipTap, with the ids of unchanged paragraphs carried over
// from its current sidecar, and the write's answer: made before anything is
// written, so that an answer the agent's client could not read is refused
// with the file as it was.
struct MarkdownSave {
    std::string json;
    std::string answer;
    // Whether the document had no sidecar to carry ids over from.
    bool without_sidecar = false;
};

std::expected<MarkdownSave, BridgeError> prepare_markdown(std::string_view project_id,
                                                          std::string_view file_path,
                                                          std::string_view content) {
    const auto previous = project::tiptap::load_sidecar_for_file(project_id, file_path);
    auto conversion = project::tiptap::markdown_to_tiptap(content, previous);
    if (conversion.tables_kept_as_text > 0) return std::unexpected(oversized_tables_error());
    std::string answer = json::to_text(
        WriteFileResult{std::string(file_path), to_paragraphs(conversion.paragraphs)});
    if (answer.size() > wire::TOOL_RESULT_LIMIT_BYTES) {
        return std::unexpected(answer_too_large_error(answer.size(), WRITE_TOO_LARGE));
    }
    return MarkdownSave{std::move(conversion.json), std::move(answer), !previous};
}

// The markdown path. The conversion runs before the file lock is taken: the
// document's turn keeps its other writers out, and only a read of its
// paragraphs may meanwhile have given a document without a sidecar one, whose
// ids are then carried over as well.
ToolOutcome save_markdown(const BridgeState& state, std::string_view project_id,
                          std::string_view file_path, std::string_view content) {
    MarkdownSave save = TRY(prepare_markdown(project_id, file_path, content));
    project::DirtyTimestamps* activity = state.host->dirty_timestamps();
    if (activity == nullptr) {
        log::warn("mcp", "DirtyTimestamps is not managed; skipping the project updated_at bump");
    }
    std::lock_guard lock(*state.file_lock);
    std::error_code error;
    if (save.without_sidecar &&
        fs::exists(project::files::sidecar_json_path(project_id, file_path), error)) {
        save = TRY(prepare_markdown(project_id, file_path, content));
    }
    if (auto saved = project::files::save_markdown_and_sidecar(
            project_id, file_path, save.json, content, activity, project::files::RecordWords::No);
        !saved) {
        return std::unexpected(bridge_error_from_rejection(saved.error()));
    }
    return std::move(save.answer);
}

// Any other file: its text, and no sidecar left to describe it.
ToolOutcome save_text(const BridgeState& state, std::string_view project_id,
                      std::string_view file_path, std::string content) {
    std::lock_guard lock(*state.file_lock);
    if (auto written =
            project::files::update_file_content(project_id, file_path, std::move(content));
        !written) {
        return std::unexpected(bridge_error_from_rejection(written.error()));
    }
    if (auto removed = project::files::delete_file_json(project_id, file_path); !removed) {
        return std::unexpected(bridge_error_from_rejection(removed.error()));
    }
    return json::to_text(WriteFileResult{std::string(file_path), {}});
}

// A read refused for a pipe, a socket or a device put at the path after it
// was looked at answers as the look would have.
BridgeError read_failure(const ResolvedPath& path, const Rejection& failure) {
    if (auto refused = special_file_refusal(path)) return std::move(*refused);
    return bridge_error_from_rejection(failure);
}

// The entry itself is there: a link counts, wherever it leads.
bool entry_exists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status);
}

std::optional<BridgeError> delete_entry(std::string_view project_id, const ResolvedPath& path) {
    auto deleted = project::files::delete_tree_node(project_id, path.relative);
    if (deleted) return std::nullopt;
    // Gone since the caller looked: the studio removed it first.
    if (!entry_exists(path.absolute)) return file_not_found_error("path", path.relative);
    return bridge_error_from_rejection(deleted.error());
}

// Removes the entry under the file lock, unless a narration run holds it.
std::optional<BridgeError> remove_entry(const BridgeState& state, std::string_view project_id,
                                        const ResolvedPath& path) {
    std::lock_guard lock(*state.file_lock);
    // The entry's own type: a link to a folder goes as a link, not as the folder.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path.absolute, error);
    if (error || !fs::exists(status)) return file_not_found_error("path", path.relative);
    const RunRegistry& runs = state.runs;
    if (fs::is_directory(status)) {
        if (runs.any_running_with_prefix(RunKind::Narration,
                                         run_key(project_id, path.relative) + "/")) {
            return BridgeError::conflict(
                       "narration_in_progress",
                       "A narration run is in progress for a file inside that folder, so it can't "
                       "be deleted yet. Poll get_narration for the file being narrated until "
                       "running is false, then try again.")
                .with_data({{"path", path.relative}});
        }
        return delete_entry(project_id, path);
    }
    // Holding the file's narration slot keeps a run from starting on it meanwhile.
    auto slot = runs.try_start(RunKind::Narration, run_key(project_id, path.relative));
    if (auto* running_for = std::get_if<std::chrono::nanoseconds>(&slot)) {
        return narration_in_progress_error(path.relative, *running_for);
    }
    auto failed = delete_entry(project_id, path);
    std::move(std::get<RunGuard>(slot)).finish(RunSucceeded{});
    return failed;
}

}  // namespace

ToolOutcome read_file(const BridgeState& state, const BridgeRequest& request, const AdmittedCall&) {
    auto query = decode_query<ReadFileQuery>(request.query);
    if (!query) return std::unexpected(BridgeError::bad_request("invalid_input", READ_USAGE));
    const bool with_paragraphs = query->include_paragraphs.value_or(false);
    std::unique_lock lock(*state.file_lock, std::defer_lock);
    if (with_paragraphs) lock.lock();

    TRY(resolve_project(query->project_id));
    const ResolvedPath path = TRY(resolve_bridge_file(query->project_id, query->file_path));
    auto content = project::files::get_file_content(query->project_id, path.relative);
    if (!content) return std::unexpected(read_failure(path, content.error()));
    if (!with_paragraphs) return read_answer({std::move(content->content), std::nullopt});

    if (project::tiptap::sidecar_missing(query->project_id, path.relative)) {
        auto stranded = audio::paragraphs_holding_narration(query->project_id, path.relative);
        if (!stranded) return std::unexpected(bridge_error_from_app_error(stranded.error()));
        if (!stranded->empty()) {
            return std::unexpected(
                BridgeError::conflict(
                    "paragraphs_out_of_sync",
                    "Tolvane Studio can't match this file's paragraphs to the audio already "
                    "recorded for it. Ask the user to open the file in Tolvane Studio once, then "
                    "try again.")
                    .with_data({{"file_path", path.relative},
                                {"stranded_paragraph_ids", std::move(*stranded)}}));
        }
    }
    auto ensured = project::tiptap::ensure_sidecar_paragraphs(query->project_id, path.relative);
    if (!ensured) return std::unexpected(read_failure(path, ensured.error()));
    return read_answer({std::move(content->content), to_paragraphs(ensured->paragraphs)});
}

ToolOutcome write_file(const BridgeState& state, const BridgeRequest& request,
                       const AdmittedCall&) {
    auto body = decode_body<WriteFileParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), WRITE_USAGE));
    TRY(resolve_project(body->project_id));
    const ResolvedPath path = TRY(resolve_bridge_path(body->project_id, body->file_path));
    // After the window's work sent before for the document, before the work sent after.
    // The turn comes first, so that waiting for it holds no other document's write.
    const auto turn = project::wait_document_turn(body->project_id, path.relative);
    std::error_code error;
    if (fs::is_directory(path.absolute, error)) return std::unexpected(folder_not_file_error());
    if (auto refused = special_file_refusal(path)) return std::unexpected(std::move(*refused));

    const std::string answer =
        TRY(project::tiptap::is_markdown_path(path.relative)
                ? save_markdown(state, body->project_id, path.relative, body->content)
                : save_text(state, body->project_id, path.relative, std::move(body->content)));
    notify_files_changed(state, body->project_id);
    return answer;
}

ToolOutcome delete_path(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall&) {
    auto body = decode_body<DeletePathParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), DELETE_USAGE));
    TRY(resolve_project(body->project_id));
    const ResolvedPath path = TRY(resolve_bridge_entry(body->project_id, body->path));
    const auto turn = project::wait_document_turn(body->project_id, path.relative);
    if (auto failed = remove_entry(state, body->project_id, path)) {
        return std::unexpected(std::move(*failed));
    }
    notify_files_changed(state, body->project_id);
    return success(DeletedResult{.deleted = true});
}

}  // namespace tolvane::mcp_socket
