/*
 * Reads, starts and deletes a file's narration and saves the speakers it is read with. Paragraph
 * ids link the document's sidecar to the audio rows, and a text hash per paragraph lets a row be
 * compared with the current text. narrate_file and delete_narration hold the file lock while they
 * work on those ids, and claim the file's entry in the shared run table so that a narration and a
 * deletion cannot overlap on it. Starting a narration goes from checks to sidecar, row sync,
 * queue, jobs and claim, in that order, and the job then carries on in the background with the
 * guard. get_narration reads the same entry and rows for an agent that polls.
 */
#include "mcp_socket/handlers_narration.hpp"

#include <algorithm>
#include <mutex>

#include "audio/paragraph_audio.hpp"
#include "audio/paragraph_audio_cleanup.hpp"
#include "audio/speakers.hpp"
#include "documents/paragraph_hash.hpp"
#include "documents/sidecar_synthesis.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/handlers_health.hpp"
#include "mcp_socket/narration_file.hpp"
#include "mcp_socket/narration_paragraph.hpp"
#include "mcp_socket/narration_run.hpp"
#include "mcp_socket/notify.hpp"
#include "mcp_socket/query_string.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/narration_records.hpp"

namespace tolvane::mcp_socket {
namespace {

using audio::ParagraphAudio;
using project::tiptap::SidecarParagraph;

constexpr std::string_view GET_USAGE = "get_narration needs both a project_id and a file_path.";
constexpr std::string_view NARRATE_USAGE =
    "narrate_file needs a JSON body holding a project_id, a file_path, and the speaker_id to "
    "narrate with.";
constexpr std::string_view DELETE_USAGE =
    "delete_narration needs a JSON body holding a project_id and a file_path.";
constexpr std::string_view SPEAKER_USAGE =
    "upsert_speaker needs a JSON body holding a project_id and the speaker's name.";
constexpr std::string_view UNKNOWN_SPEAKER_MESSAGE =
    "No speaker with that id exists in this project. Call get_narration to see the project's "
    "speakers, or make one with upsert_speaker.";

// Distinct ids in first-occurrence order.
std::vector<std::string> distinct(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const std::string& id : ids) {
        // A linear search instead of a set keeps the caller's order: b, a, b becomes b, a. Later
        // steps rely on each id appearing once, for counting as well as for error data.
        if (std::ranges::find(out, id) == out.end()) out.push_back(id);
    }
    return out;
}

// The distinct requested ids that are not among `known`.
template <class Known>
std::vector<std::string> unknown_ids(const std::vector<std::string>& requested,
                                     const Known& known) {
    std::vector<std::string> out;
    for (const std::string& id : distinct(requested)) {
        if (!known(id)) out.push_back(id);
    }
    return out;
}

// Shared by narrating and deleting, which differ in what they count as known: a paragraph of the
// document for one, an audio row for the other. Hence the message is the caller's.
BridgeError unknown_paragraphs_error(std::string_view message, std::vector<std::string> ids) {
    return BridgeError::bad_request("invalid_input", message)
        .with_data({{"unknown_paragraph_ids", std::move(ids)}});
}

BridgeError speaker_not_found_error(std::string_view message, std::string_view speaker_id) {
    return BridgeError::not_found("speaker_not_found", message)
        .with_data({{"speaker_id", std::string(speaker_id)}});
}

std::expected<std::vector<ParagraphAudio>, BridgeError> file_rows(std::string_view project_id,
                                                                  std::string_view file_path) {
    auto rows = audio::query_paragraph_audio(project_id, file_path);
    if (!rows) return std::unexpected(bridge_error_from_app_error(rows.error()));
    return std::move(*rows);
}

std::expected<std::vector<audio::Speaker>, BridgeError> project_speakers(
    std::string_view project_id) {
    auto speakers = audio::list_speakers(project_id);
    if (!speakers) return std::unexpected(bridge_error_from_app_error(speakers.error()));
    return std::move(*speakers);
}

// The current hash of every paragraph of the document's sidecar; a later
// paragraph with the same id wins. Empty without a usable sidecar; never
// synthesises one (a stale one is rebuilt, see documents/current_sidecar.hpp).
ParagraphHashMap current_hashes(std::string_view project_id, std::string_view file_path) {
    // An empty map is a valid answer and means that no current text could be read, so callers get
    // no error for a missing sidecar.
    ParagraphHashMap hashes;
    const auto sidecar = project::tiptap::load_sidecar_for_file(project_id, file_path);
    if (!sidecar) return hashes;
    for (const SidecarParagraph& paragraph : project::tiptap::extract_paragraphs(*sidecar)) {
        hashes[paragraph.id] = project::tiptap::paragraph_text_hash(paragraph.text);
    }
    return hashes;
}

// The speaker must exist; no speakers at all gets its own sentence.
std::optional<BridgeError> check_speaker(std::string_view project_id, std::string_view speaker_id) {
    // A failure to read the speakers is returned through the same optional as a refusal, so
    // nullopt means that the speaker was really found.
    auto speakers = project_speakers(project_id);
    if (!speakers) return speakers.error();
    if (speakers->empty()) {
        return speaker_not_found_error(
            "This project has no speakers yet, so there is no voice to narrate with. Call "
            "upsert_speaker with a name and a voice from list_voices, then narrate with the "
            "speaker_id it returns.",
            speaker_id);
    }
    if (std::ranges::none_of(*speakers,
                             [&](const audio::Speaker& s) { return s.id == speaker_id; })) {
        return speaker_not_found_error(UNKNOWN_SPEAKER_MESSAGE, speaker_id);
    }
    return std::nullopt;
}

// Only looks at the entry and claims nothing. It lets a request fail early, before sidecar and
// rows are worked on; the later try_start is what actually decides.
std::optional<BridgeError> refuse_if_running(const BridgeState& state, std::string_view key,
                                             std::string_view file_path) {
    const auto entry = state.runs.status(RunKind::Narration, key);
    if (entry && entry->is_running()) {
        // The start time and this reading both come from the monotonic clock, so a change of the
        // system time does not distort the elapsed time.
        return narration_in_progress_error(file_path,
                                           state.clock->monotonic_now() - entry->started_at);
    }
    return std::nullopt;
}

wire::NarrationJobResult nothing_to_do(const BridgeState& state, std::string_view key,
                                       const NarrationQueue& queue) {
    // A request that finds nothing to do clears an earlier failure of the file.
    state.runs.finish(RunKind::Narration, key, RunSucceeded{});
    // Same order as the "started" result in narrate_file, with zero in the place of the job count.
    // The skipped counts tell the agent why nothing was queued.
    return {"nothing_to_do", queue.total, 0, queue.skipped_rendered, queue.skipped_in_progress};
}

// The number of rows whose audio was removed, or the failure. Unknown
// paragraph ids are refused before anything is touched.
std::expected<std::uint64_t, BridgeError> delete_paragraph_narration(
    const BridgeState& state, std::string_view project_id, const ResolvedPath& path,
    const std::optional<std::vector<std::string>>& requested) {
    // This one snapshot serves the check of the ids, the count and the loop below, so an id that
    // passed the check is sure to be found again.
    const std::vector<ParagraphAudio> rows = TRY(file_rows(project_id, path.relative));
    auto row_of = [&](const std::string& id) {
        return std::ranges::find(rows, id, &ParagraphAudio::paragraph_id);
    };
    std::vector<std::string> targets;
    // No list means the whole file, while an empty list means no targets: it passes the check,
    // deletes nothing and returns 0. The two must not be merged.
    if (requested) {
        auto unknown = unknown_ids(*requested,
                                   [&](const std::string& id) { return row_of(id) != rows.end(); });
        if (!unknown.empty()) {
            return std::unexpected(unknown_paragraphs_error(
                "Some of those paragraph_ids have no narration in this file. Call get_narration "
                "for the ids it actually has.",
                std::move(unknown)));
        }
        // Duplicates are dropped so that p1, p1 is reset once and counted once.
        targets = distinct(*requested);
    }
    const std::string key = run_key(project_id, path.relative);
    // Holding the file's entry keeps a narration from starting on it meanwhile;
    // a running one makes the deletion refuse instead of racing it.
    auto slot = state.runs.try_start(RunKind::Narration, key);
    if (auto* running_for = std::get_if<std::chrono::nanoseconds>(&slot)) {
        return std::unexpected(narration_in_progress_error(path.relative, *running_for));
    }
    // From here on the function must reach finish below, which is why failures are collected in a
    // variable instead of being returned at once.
    RunGuard guard = std::move(std::get<RunGuard>(slot));
    std::uint64_t deleted = 0;
    std::optional<BridgeError> failure;
    if (!requested) {
        // Counted before the deletion, while the rows can still be seen. Rows without audio are
        // left out: three rows of which two have a file give 2.
        deleted = static_cast<std::uint64_t>(std::ranges::count_if(
            rows, [](const ParagraphAudio& row) { return row.audio_file_path.has_value(); }));
        audio::delete_file_paragraph_audio(project_id, path.relative);
        // That deletion only logs its failures: rows still there mean it failed.
        auto left = file_rows(project_id, path.relative);
        // Both a failed read and a non-empty list count as failure; only a successful read with no
        // rows proves that the deletion went through.
        if (!left)
            failure = left.error();
        else if (!left->empty())
            failure = BridgeError::generic_failure();
    } else {
        const Clock& clock = narration_clock(state);
        for (const std::string& id : targets) {
            // The lookup cannot miss, because the targets were checked against the same rows. A
            // row without audio is still reset, but it adds nothing to the count.
            if (row_of(id)->audio_file_path) ++deleted;
            if (auto reset = audio::reset_paragraph_audio(project_id, id, path.relative, clock);
                !reset) {
                failure = bridge_error_from_app_error(reset.error());
                // The first failure ends the loop. Paragraphs before it stay reset, and the error
                // is returned in place of the count.
                break;
            }
        }
    }
    // Done whether or not every reset went through: the entry never stays
    // running, and the file's earlier failure no longer describes its audio.
    std::move(guard).finish(RunSucceeded{});
    // Returned only after the guard is finished, so the agent can try again without meeting
    // generation_in_progress from its own failed call.
    if (failure) return std::unexpected(*failure);
    return deleted;
}

std::string trimmed(std::string_view text) {
    return std::string(trim_unicode_space(text));
}

// Creates a speaker when no speaker_id is given and changes an existing one otherwise. All checks
// come before the single save, so a refused request stores nothing.
std::expected<audio::Speaker, BridgeError> apply_speaker_upsert(
    const wire::UpsertSpeakerParams& body) {
    TRY(resolve_project(body.project_id));
    const std::string name = trimmed(body.name);
    if (name.empty()) {
        return std::unexpected(BridgeError::bad_request(
            "invalid_input",
            "A speaker needs a name. Pass a non-empty name — the user sees it in Tolvane Studio's "
            "Audio editor — and try again."));
    }
    // Stays empty both when no voice was sent and when a blank one was; body.voice tells the two
    // apart further down.
    std::optional<std::string> voice;
    if (body.voice) {
        voice = trimmed(*body.voice);
        // The trimmed id must equal a list entry exactly, including case: " am_adam " is accepted,
        // "AM_ADAM" is refused.
        if (!voice->empty() &&
            std::ranges::find(STANDARD_VOICES, *voice) == STANDARD_VOICES.end()) {
            return std::unexpected(
                BridgeError::bad_request(
                    "invalid_input",
                    "That voice id is not one of Tolvane Studio's standard voices. Call "
                    "list_voices and pass one of those; cloned and fine-tuned voices are set up "
                    "in Studio's Audio editor, not from here.")
                    .with_data({{"voice", *voice}}));
        }
        // A blank voice clears the speaker's voice rather than storing white space.
        if (voice->empty()) voice.reset();
    }
    // Written as a negated range so that a NaN, for which every comparison is false, is refused
    // too. Both ends, 0.5 and 2.0, are allowed.
    if (body.speed && !(*body.speed >= 0.5 && *body.speed <= 2.0)) {
        return std::unexpected(BridgeError::bad_request(
            "invalid_input",
            "Speaker speed must be between 0.5 and 2.0, the range Tolvane Studio's Audio editor "
            "offers. Leave it out for the normal rate."));
    }
    audio::SaveSpeakerInput input{.project_id = body.project_id, .name = name};
    if (body.speaker_id) {
        // An unknown id is refused instead of being used for a new speaker, so a mistyped id
        // cannot create one.
        const std::vector<audio::Speaker> speakers = TRY(project_speakers(body.project_id));
        const auto found = std::ranges::find(speakers, *body.speaker_id, &audio::Speaker::id);
        if (found == speakers.end()) {
            return std::unexpected(
                speaker_not_found_error(UNKNOWN_SPEAKER_MESSAGE, *body.speaker_id));
        }
        // Every stored setting is carried over by hand so the save is handed the speaker's present
        // values. The request can change just name, voice and speed; a setting missing from this
        // list would reach the save without its stored value.
        input = {.project_id = body.project_id,
                 .id = found->id,
                 .name = name,
                 .voice = found->voice,
                 .exaggeration = found->exaggeration,
                 .cfg_weight = found->cfg_weight,
                 .mix_voice = found->mix_voice,
                 .mix_ratio = found->mix_ratio,
                 .speed = found->speed,
                 .color = found->color,
                 .ref_audio_path = found->ref_audio_path,
                 .fx_reverb_preset = found->fx_reverb_preset,
                 .fx_reverb_mix = found->fx_reverb_mix,
                 .fx_presence_db = found->fx_presence_db,
                 .fx_normalize = found->fx_normalize,
                 .fx_trim_silence = found->fx_trim_silence};
    }
    // Tests whether the field was sent, not whether voice has a value: leaving it out keeps the
    // stored voice, while "  " replaces it with none.
    if (body.voice) input.voice = voice;
    // Speed has no clearing form: leaving it out keeps the stored speed, or leaves it unset for a
    // new speaker.
    if (body.speed) input.speed = body.speed;
    auto saved = audio::save_speaker(input);
    if (!saved) return std::unexpected(bridge_error_from_app_error(saved.error()));
    return std::move(*saved);
}

}  // namespace

ToolOutcome get_narration(const BridgeState& state, const BridgeRequest& request,
                          const AdmittedCall&) {
    // These parameters come from the query string, and any decoding failure gets the same usage
    // sentence.
    auto query = decode_query<wire::GetNarrationParams>(request.query);
    if (!query) return std::unexpected(BridgeError::bad_request("invalid_input", GET_USAGE));
    TRY(resolve_project(query->project_id));
    const ResolvedPath path = TRY(resolve_narration_file(query->project_id, query->file_path));

    wire::NarrationResult result;
    // No entry for the file is normal and leaves running and job_error at their defaults. A failed
    // run's error stays readable here until the entry changes, for instance through nothing_to_do.
    if (auto entry =
            state.runs.status(RunKind::Narration, run_key(query->project_id, path.relative))) {
        result.running = entry->is_running();
        if (const auto* failed = std::get_if<RunFailed>(&entry->outcome)) {
            result.job_error = wire::NarrationJobError{failed->error_code, failed->message};
        }
    }
    std::vector<ParagraphAudio> rows = TRY(file_rows(query->project_id, path.relative));
    const std::vector<audio::Speaker> speakers = TRY(project_speakers(query->project_id));
    // The sidecar is read and hashed once for the whole file, and the map is then shared by all
    // rows instead of loading it per row.
    const ParagraphHashMap hashes = current_hashes(query->project_id, path.relative);
    for (ParagraphAudio& row : rows) {
        result.paragraphs.push_back(to_narration_paragraph(std::move(row), hashes));
    }
    // Speakers are listed for the project, not for this file, so an agent finds usable speaker ids
    // even before anything is narrated.
    for (const audio::Speaker& speaker : speakers) {
        result.speakers.push_back({speaker.id, speaker.name, speaker.voice});
    }
    result.tts_enabled = TRY(project_tts_enabled(query->project_id));
    return success(result);
}

ToolOutcome narrate_file(const BridgeState& state, const BridgeRequest& request,
                         const AdmittedCall&) {
    auto body = decode_body<wire::NarrateFileParams>(request);
    if (!body)
        return std::unexpected(bridge_error_from_json_rejection(body.error(), NARRATE_USAGE));
    // Held until the function returns, so the ids read from the sidecar, the synced rows and the
    // jobs built from them belong together. The body is decoded first, so a malformed request does
    // not wait for the lock.
    std::lock_guard lock(*state.file_lock);

    TRY(resolve_project(body->project_id));
    const ResolvedPath path = TRY(resolve_narration_file(body->project_id, body->file_path));
    const std::string key = run_key(body->project_id, path.relative);
    // TRY sits inside the condition: a failure to read the setting leaves with its own error and
    // is not taken for a disabled project.
    if (!TRY(project_tts_enabled(body->project_id))) {
        return std::unexpected(
            BridgeError::conflict("tts_disabled",
                                  "TTS is not enabled for this project, so narration would be "
                                  "invisible in Tolvane Studio. Call set_project_settings with "
                                  "enable_tts: true, then narrate again.")
                .with_data({{"project_id", body->project_id}}));
    }
    if (auto refused = check_speaker(body->project_id, body->speaker_id)) {
        return std::unexpected(*refused);
    }
    if (auto refused = refuse_if_running(state, key, path.relative))
        return std::unexpected(*refused);

    // This and the rows below are taken before ensure_sidecar_paragraphs, so they describe the
    // file as it was found.
    const bool sidecar_missing = project::tiptap::sidecar_missing(body->project_id, path.relative);
    const std::vector<ParagraphAudio> before = TRY(file_rows(body->project_id, path.relative));
    // Rows without a sidecar have ids that nothing can match to the text. Going on would sync them
    // against paragraphs they were not recorded for, so the request stops while they are
    // untouched. A file with neither sidecar nor rows may go on.
    if (sidecar_missing && !before.empty()) {
        std::vector<std::string> stranded;
        for (const ParagraphAudio& row : before) stranded.push_back(row.paragraph_id);
        return std::unexpected(
            BridgeError::conflict(
                "paragraphs_out_of_sync",
                "Tolvane Studio can't match this file's paragraphs to the audio already recorded "
                "for it. Ask the user to open the file in Tolvane Studio once, then try again.")
                .with_data({{"file_path", path.relative},
                            {"stranded_paragraph_ids", std::move(stranded)}}));
    }
    auto ensured = project::tiptap::ensure_sidecar_paragraphs(body->project_id, path.relative);
    if (!ensured) return std::unexpected(bridge_error_from_rejection(ensured.error()));
    const std::vector<SidecarParagraph>& paragraphs = ensured->paragraphs;
    // Checked before the sync, so a request with a wrong id leaves the audio rows as they were.
    if (body->paragraph_ids) {
        auto unknown = unknown_ids(*body->paragraph_ids, [&](const std::string& id) {
            return std::ranges::any_of(paragraphs,
                                       [&](const SidecarParagraph& p) { return p.id == id; });
        });
        if (!unknown.empty()) {
            return std::unexpected(unknown_paragraphs_error(
                "Some of those paragraph_ids are not in this file. Call read_file with "
                "include_paragraphs, or get_narration, for the ids it actually has.",
                std::move(unknown)));
        }
    }
    // A document without paragraphs passes an empty queue, which makes the counts zero, and leaves
    // before the rows are synced.
    if (paragraphs.empty()) return success(nothing_to_do(state, key, {}));

    // Uses the rows read before the sync, so paragraphs that were rendering at that time can be
    // reported as skipped.
    const auto in_progress = rendering_paragraph_ids(before);
    std::vector<audio::ParagraphSyncEntry> entries;
    // The sync gets every paragraph of the document, even if the request names only a few; the
    // choice is made later, by pick_narration_queue.
    for (const SidecarParagraph& paragraph : paragraphs) {
        entries.push_back({paragraph.id, project::tiptap::paragraph_text_hash(paragraph.text)});
    }
    const Clock& clock = narration_clock(state);
    auto synced = audio::sync_paragraph_audio(body->project_id, path.relative, entries, clock);
    if (!synced) return std::unexpected(bridge_error_from_rejection(synced.error()));
    const NarrationQueue queue = pick_narration_queue(*synced, in_progress, body->paragraph_ids,
                                                      body->force ? Renarrate::Yes : Renarrate::No);
    // Happens for example when the chosen paragraphs are already rendered and force is not set. It
    // counts as a success, and no run is claimed.
    if (queue.paragraph_ids.empty()) return success(nothing_to_do(state, key, queue));

    auto items = build_narration_jobs(paragraphs, *synced, queue.paragraph_ids);
    // The earlier check only looked, so the entry may have been taken since then. This claim
    // settles it, and it comes last so that none of the returns above has to release it.
    auto slot = state.runs.try_start(RunKind::Narration, key);
    if (auto* running_for = std::get_if<std::chrono::nanoseconds>(&slot)) {
        return std::unexpected(narration_in_progress_error(path.relative, *running_for));
    }
    // Built before the spawn because items is moved there; its size would no longer be reliable
    // afterwards.
    const wire::NarrationJobResult result{"started", queue.total, items.size(),
                                          queue.skipped_rendered, queue.skipped_in_progress};
    // The guard goes with the job, which keeps the file marked as running after this handler has
    // answered and given up the file lock.
    spawn_narration_job(state, std::move(std::get<RunGuard>(slot)),
                        {body->project_id, path.relative, body->speaker_id, std::move(items)});
    log::write(log::Level::Info, "mcp", "narration job started",
               {{"event", "MCP_NARRATION_STARTED"},
                {"file_path", path.relative},
                {"queued", result.queued}});
    return success(result);
}

ToolOutcome delete_narration(const BridgeState& state, const BridgeRequest& request,
                             const AdmittedCall&) {
    auto body = decode_body<wire::DeleteNarrationParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), DELETE_USAGE));
    // The paragraph rows are rewritten: the same lock as narrate_file and the file routes.
    std::lock_guard lock(*state.file_lock);

    TRY(resolve_project(body->project_id));
    const ResolvedPath path = TRY(resolve_narration_file(body->project_id, body->file_path));
    // Refuses a running file before its rows are read or the ids checked, so the agent hears about
    // the run first and not about unknown ids.
    if (auto refused =
            refuse_if_running(state, run_key(body->project_id, path.relative), path.relative)) {
        return std::unexpected(*refused);
    }
    const std::uint64_t deleted =
        TRY(delete_paragraph_narration(state, body->project_id, path, body->paragraph_ids));
    // Sent once the deletion has released the run entry, and also when the count is 0.
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Narration);
    return success(wire::DeleteNarrationResult{deleted});
}

ToolOutcome upsert_speaker(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall&) {
    auto body = decode_body<wire::UpsertSpeakerParams>(request);
    if (!body)
        return std::unexpected(bridge_error_from_json_rejection(body.error(), SPEAKER_USAGE));
    // Takes no file lock, unlike the two handlers above: it names no file and works on the
    // project's speakers.
    const audio::Speaker saved = TRY(apply_speaker_upsert(*body));
    // Speakers are announced under Narration because get_narration is where they are listed.
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Narration);
    return success(wire::SpeakerResult{saved.id, saved.name, saved.voice, saved.speed});
}

}  // namespace tolvane::mcp_socket
