/*
 * Runs a file's narration on a detached thread. spawn_narration_job gathers the shared parts and
 * starts run_narration_job, which takes the permit, then for each item re-checks its row, narrates
 * it and tallies the outcome. After the loop it reconciles the rows, notifies the interface and
 * finishes the guard, in that order. Failures of single items are values rather than exits, so one
 * bad paragraph does not stop the rest.
 */
#include "mcp_socket/narration_run.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/paragraph_audio.hpp"
#include "audio_narration/narration_state.hpp"
#include "audio_narration/paragraph_narration.hpp"
#include "documents/paragraph_hash.hpp"
#include "documents/sidecar_synthesis.hpp"
#include "infra/exception_text.hpp"
#include "infra/log.hpp"
#include "local_tts/slot_synthesis.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/narration_file.hpp"
#include "mcp_socket/notify.hpp"

namespace tolvane::mcp_socket {
namespace {

// What the thread keeps after the spawning call has returned. The shared pointers hold their
// targets alive; narration and clock are plain pointers that own nothing, so their targets must
// outlive the run. narration is null when the host has none.
struct RunShares {
    std::shared_ptr<BridgeHost> host;
    audio::NarrationState* narration = nullptr;
    std::shared_ptr<PermitPool> permit;
    std::shared_ptr<std::mutex> file_lock;
    const Clock* clock = nullptr;
};

// Each item adds to exactly one counter, so after the loop the three sum to the number of items.
struct RunTally {
    std::uint64_t rendered = 0;
    std::uint64_t failures = 0;
    std::uint64_t vanished = 0;
    std::optional<ClassifiedFailure> first_failure;
};

// Whether the item still has a row; a failed read says yes (advisory check).
bool still_has_row(const NarrationRunRequest& request, const NarrationWorkItem& item) {
    auto rows = audio::query_paragraph_audio(request.project_id, request.file_path);
    if (!rows) {
        log::write(
            log::Level::Warn, "mcp", "could not re-check the paragraph row; narrating anyway",
            {{"event", "MCP_NARRATION_ROW_CHECK_FAILED"}, {"error", rows.error().display()}});
        return true;
    }
    // Reads the file's rows afresh for each item, since a row can be deleted while earlier items
    // are being narrated.
    return std::ranges::any_of(*rows, [&](const audio::ParagraphAudio& row) {
        return row.paragraph_id == item.paragraph_id;
    });
}

audio::NarrationResult<void> narrate(const RunShares& shares, const NarrationRunRequest& request,
                                     const NarrationWorkItem& item) {
    // Without narration services each item fails here on its own, so 3 items with rows give 3
    // failures and the run ends as engine_unavailable.
    if (!shares.narration) {
        return std::unexpected(audio::NarrationFailure(std::string(local_tts::ENGINE_NOT_LOADED),
                                                       audio::NarrationCause::EngineUnavailable));
    }
    const audio::GenerateParagraphTtsInput input{.project_id = request.project_id,
                                                 .file_path = request.file_path,
                                                 .paragraph_id = item.paragraph_id,
                                                 .text = item.text,
                                                 .text_hash = item.text_hash,
                                                 .speaker_id = request.speaker_id};
    // An exception becomes an ordinary failure here, so the loop can go on to the next item; one
    // that escaped the detached thread would terminate the process.
    try {
        TRY(audio::generate_paragraph_tts_inner(input, shares.narration->services,
                                                shares.narration->locks));
    } catch (...) {
        return std::unexpected(audio::NarrationFailure("TTS generation panicked: " +
                                                       exception_text(std::current_exception())));
    }
    return {};
}

void reconcile(const RunShares& shares, const NarrationRunRequest& request) {
    // Held across both the paragraph read and the row sync, so no other holder of file_lock can
    // change the file between them. It is not held while narrating, which leaves file work free
    // during a long run.
    std::lock_guard lock(*shares.file_lock);
    auto ensured =
        project::tiptap::ensure_sidecar_paragraphs(request.project_id, request.file_path);
    if (!ensured) {
        log::write(
            log::Level::Warn, "mcp", "could not read paragraphs to reconcile after the run",
            {{"event", "MCP_NARRATION_RECONCILE_FAILED"}, {"error", ensured.error().message}});
        return;
    }
    // Newly minted ids do not correspond to the ids the rows were stored under, so a sync by id
    // would compare unrelated sets.
    if (ensured->synthesized) {
        log::write(log::Level::Warn, "mcp",
                   "the file's paragraph ids were re-minted mid-run; leaving the rows alone",
                   {{"event", "MCP_NARRATION_RECONCILE_SKIPPED"}});
        return;
    }
    // With no paragraphs to compare against, the rows are left as they are.
    if (ensured->paragraphs.empty()) return;
    std::vector<audio::ParagraphSyncEntry> entries;
    for (const auto& paragraph : ensured->paragraphs) {
        entries.push_back({paragraph.id, project::tiptap::paragraph_text_hash(paragraph.text)});
    }
    auto synced =
        audio::sync_paragraph_audio(request.project_id, request.file_path, entries, *shares.clock);
    if (!synced) {
        log::write(
            log::Level::Warn, "mcp", "could not reconcile paragraph rows after the run",
            {{"event", "MCP_NARRATION_RECONCILE_FAILED"}, {"error", synced.error().message}});
    }
}

void run_narration_job(const RunShares& shares, RunGuard guard,
                       const NarrationRunRequest& request) {
    // Blocks until the permit is free. The items were chosen before this wait, so they may be out
    // of date once the loop starts, hence the row check for each one.
    const PermitPool::Permit permit = shares.permit->acquire();
    RunTally tally;
    for (const NarrationWorkItem& item : request.items) {
        if (!still_has_row(request, item)) {
            ++tally.vanished;
            log::write(log::Level::Info, "mcp",
                       "paragraph removed while the run was in flight; skipping",
                       {{"event", "MCP_NARRATION_PARAGRAPH_VANISHED"},
                        {"paragraph_id", item.paragraph_id}});
            continue;
        }
        auto narrated = narrate(shares, request, item);
        if (narrated) {
            ++tally.rendered;
            continue;
        }
        ++tally.failures;
        ClassifiedFailure failure = classify_paragraph_error(narrated.error().cause);
        log::write(log::Level::Warn, "mcp", "paragraph narration failed; continuing",
                   {{"event", "MCP_NARRATION_PARAGRAPH_FAILED"},
                    {"paragraph_id", item.paragraph_id},
                    {"error_code", failure.error_code},
                    {"error", narrated.error().text}});
        // The row gets the classified sentence, while the raw error text goes to the log only.
        // This must come before the move below, which empties failure.
        audio::record_paragraph_failure(request.project_id, request.file_path, item.paragraph_id,
                                        failure.message, *shares.clock);
        if (!tally.first_failure) tally.first_failure = std::move(failure);
    }
    // Comes before the notification, so an interface that reloads on it finds the rows already
    // reconciled.
    reconcile(shares, request);
    log::write(log::Level::Info, "mcp", "narration job finished",
               {{"event", "MCP_NARRATION_FINISHED"},
                {"rendered", tally.rendered},
                {"failures", tally.failures},
                {"vanished", tally.vanished}});
    notify_data_changed(*shares.host, request.project_id, McpDataDomain::Narration);
    // One failure is enough to fail the run: 4 rendered and 1 failed ends as RunFailed with that
    // failure's code. Vanished items do not count, so a run whose items all vanished succeeds.
    if (tally.first_failure) {
        std::move(guard).finish(
            RunFailed{tally.first_failure->error_code, tally.first_failure->message});
    } else {
        std::move(guard).finish(RunSucceeded{});
    }
    // The permit goes only after the outcome is recorded, so a waiting run
    // never starts while this one still reads as running.
}

}  // namespace

const Clock& narration_clock(const BridgeState& state) {
    const audio::NarrationState* narration = state.host->narration();
    return narration ? *narration->services.clock : *state.clock;
}

void spawn_narration_job(const BridgeState& state, RunGuard guard, NarrationRunRequest request) {
    RunShares shares{state.host, state.host->narration(), state.narration_run_permit,
                     state.file_lock, &narration_clock(state)};
    // Everything is captured by value because state may be gone before the thread ends. The lambda
    // is mutable so that the guard can be moved on into the job.
    std::thread([shares = std::move(shares), guard = std::move(guard),
                 request = std::move(request)]() mutable {
        run_narration_job(shares, std::move(guard), request);
    }).detach();
}

}  // namespace tolvane::mcp_socket
