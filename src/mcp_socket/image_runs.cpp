/*
 * Carries an image render from the lane to its recorded outcome, and builds the prompts that
 * combine a style bible with a subject. A spawned run executes its task on the lane, may make the
 * result the shot's chosen image, notifies the host and then finishes its guard with success or a
 * classified failure. NewRowId passes a row id between threads under a mutex, with a bounded wait
 * for it.
 */
#include "mcp_socket/image_runs.hpp"

#include <chrono>
#include <utility>

#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/notify.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {
namespace {

constexpr std::string_view STUDIO_ERROR_MESSAGE =
    "Tolvane Studio could not generate the image. Check the generation entry's error in the list "
    "tool, or ask the user to try the same generation inside Studio.";
constexpr int NEW_ROW_ATTEMPTS = 8;
constexpr std::chrono::milliseconds NEW_ROW_PAUSE{250};

void log_adoption_failure(const AppError& error) {
    log::write(log::Level::Warn, "mcp",
               "could not adopt the shot's first render as its chosen image",
               {{"event", "MCP_IMAGEGEN_AUTOCHOOSE_FAILED"}, {"error", error.display()}});
}

// Only the render this run made, and only while it is still a rendered row
// of the shot (the user may have deleted it meanwhile); a choice already made stays.
void adopt_first_render(const std::string& project_id, const std::string& shot_id,
                        const std::string& generation_id) {
    auto db = storyboard::open_storyboard_db(project_id);
    if (!db) return log_adoption_failure(db.error());
    auto row = storyboard::load_shot_generation(*db, project_id, generation_id);
    // A row that cannot be loaded ends the adoption silently, like one that no longer qualifies;
    // the other failures here are logged.
    if (!row || row->shot_id != shot_id || row->status != "rendered") return;
    auto shot = storyboard::load_shot(project_id, shot_id);
    if (!shot) return log_adoption_failure(shot.error());
    if (shot->chosen_generation_id) return;
    auto chosen = storyboard::update_shot(
        {.project_id = project_id, .shot_id = shot_id, .chosen_generation_id = generation_id});
    if (!chosen) return log_adoption_failure(chosen.error());
    log::write(log::Level::Info, "mcp", "the shot's first render became its chosen image",
               {{"event", "MCP_IMAGEGEN_AUTOCHOSE"}});
}

void run_image_generation(ImageRun run) {
    auto outcome = run.task();
    if (outcome) {
        // Adoption comes before the notification and the finish, so a choice it makes is already
        // stored when either goes out. If adoption fails, the run still counts as succeeded.
        if (run.adopting_shot_id)
            adopt_first_render(run.project_id, *run.adopting_shot_id, *outcome);
        notify_data_changed(*run.host, run.project_id, run.domain);
        std::move(run.guard).finish(RunSucceeded{});
        return;
    }
    RunFailed failed = classify_generation_failure(outcome.error());
    log::write(log::Level::Warn, "mcp", "generation run failed",
               {{"event", "MCP_IMAGEGEN_FAILED"}, {"error_code", failed.error_code}});
    notify_data_changed(*run.host, run.project_id, run.domain);
    std::move(run.guard).finish(std::move(failed));
}

}  // namespace

RunFailed classify_generation_failure(const imagegen::BridgeRunFailure& failure) {
    // A missing route is tested first and decides the answer whatever kind the error has. An
    // invalid input passes its own text on, but with no text left it falls through to the general
    // studio error.
    if (failure.no_route) {
        return {"imagegen_unconfigured", std::string(IMAGEGEN_UNCONFIGURED_MESSAGE)};
    }
    if (failure.error.kind() == AppErrorKind::InvalidInput) {
        std::string complaint = sentence_case(failure.error.text());
        if (!complaint.empty()) return {"invalid_input", std::move(complaint)};
    }
    return {"studio_error", std::string(STUDIO_ERROR_MESSAGE)};
}

namespace {

// The bible's clauses and the rest, each trimmed, the empty ones dropped, joined with ", ".
std::string bible_clauses(const promptkit::StyleBible& bible,
                          std::initializer_list<std::string_view> rest) {
    // Kept in a local because the loop holds only a view of it; a view of the value_or temporary
    // would dangle.
    const std::string line = bible.line.value_or("");
    std::string prompt;
    auto add = [&](std::string_view part) {
        const std::string_view trimmed = trim_unicode_space(part);
        if (trimmed.empty()) return;
        // The separator depends on what has been written so far, so skipped parts leave no stray
        // commas. Medium "ink", palette " ", light_logic "dusk", no line and the text "a fox" give
        // "ink, dusk, a fox".
        if (!prompt.empty()) prompt += ", ";
        prompt += trimmed;
    };
    for (std::string_view part : {std::string_view(bible.medium), std::string_view(bible.palette),
                                  std::string_view(bible.light_logic), std::string_view(line)}) {
        add(part);
    }
    for (std::string_view part : rest) add(part);
    return prompt;
}

}  // namespace

std::string style_bible_prompt(const promptkit::StyleBible& bible, std::string_view text) {
    return bible_clauses(bible, {text});
}

std::string cover_art_prompt(const promptkit::StyleBible& bible, std::string_view subject) {
    return bible_clauses(bible, {subject,
                                 "Cover art: one composed image that stands for the "
                                 "whole story; no text, no title, no lettering, no logo."});
}

void NewRowId::set(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_id = id;
}

std::optional<std::string> NewRowId::get() const {
    std::lock_guard lock(m_mutex);
    return m_id;
}

std::optional<std::string> NewRowId::await(const Clock& clock) const {
    // Each attempt sleeps before it looks, so even an id already set is returned only after 250
    // ms. After 8 attempts, about 2 seconds, the caller gets nullopt.
    for (int attempt = 0; attempt < NEW_ROW_ATTEMPTS; ++attempt) {
        clock.sleep_for(NEW_ROW_PAUSE);
        if (auto id = get()) return id;
    }
    return std::nullopt;
}

void spawn_image_run(ImageRunLane& lane, ImageRun run) {
    // The lambda is mutable so that the run, guard included, can be moved on into the call. A lane
    // that is already stopping discards the job, and the run is then destroyed without its task
    // being called.
    lane.post([run = std::move(run)]() mutable { run_image_generation(std::move(run)); });
}

}  // namespace tolvane::mcp_socket
