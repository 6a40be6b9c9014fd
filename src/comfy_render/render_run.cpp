/*
 * Carries one render from request to output bytes. run_with_admission posts admitted_run as a
 * task; that checks the address, waits for admission, keeps the guard and calls run_prompt, which
 * builds a RenderRun and calls run() once. run() hands each step's result to the next, and the
 * first failing step ends it. The steps share the server, the relay and the start time as members,
 * and open_socket must come before submission because it creates the client id that goes out with
 * the prompt. Failures travel back as values to admitted_run, which reports them.
 */
#include "comfy_render/render_run.hpp"

#include <fmt/format.h>

#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "comfy_client/prompt_submission.hpp"
#include "comfy_client/reference_upload.hpp"
#include "comfy_render/output_node.hpp"
#include "comfy_render/output_pick.hpp"
#include "comfy_render/parameter_injection.hpp"
#include "comfy_render/reference_resolution.hpp"
#include "comfy_render/render_admission.hpp"
#include "comfy_render/run_endings.hpp"
#include "comfy_render/slot_pruning.hpp"
#include "comfy_workflows/log_list.hpp"
#include "comfy_workflows/synthesize.hpp"
#include "comfy_workflows/workflow_validation.hpp"
#include "infra/exception_text.hpp"
#include "infra/http/server_url.hpp"
#include "infra/log.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/uuid.hpp"

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::string_view TARGET = "comfy";

// The request's address without its trailing "/"s. One holding user
// information is refused, so that no sentence or log line repeats it.
TextResult<std::string> render_base(const ComfyRenderRequest& request) {
    if (const auto url = http::parse_server_url(request.base_url); url && url->has_user_info) {
        return std::unexpected(std::string(http::CREDENTIALS_REFUSED));
    }
    // A base ending in "//" loses both slashes; one made of slashes alone becomes empty, which
    // also ends the loop.
    std::string base = request.base_url;
    while (base.ends_with('/')) base.pop_back();
    return base;
}

// Keeps an unset value apart from zero in the log: 0 gives "0", no value gives "none".
template <class T>
std::string optional_text(const std::optional<T>& value) {
    return value ? fmt::format("{}", *value) : std::string("none");
}

// A width of 1024 and a height of 768 give "1024x768"; no size gives "none".
std::string dims_text(const std::optional<RenderSize>& dims) {
    return dims ? fmt::format("{}x{}", dims->width, dims->height) : std::string("none");
}

const char* kind_text(const ComfyRenderRequest& request) {
    return request.video ? "video" : "image";
}

// What the run has uploaded, under the names the instance stored them.
struct Uploads {
    // Maps a slot to its stored file name; a slot uploaded twice keeps the later name.
    std::map<std::string, std::string> references;
    std::map<std::string, std::string> keyframes;
    // A list, not a map: the links stay in request order, and several may share a role.
    std::vector<ChainReference> chain;
};

// Good for one run. It keeps references to the request and the options, so both must outlive it;
// run_prompt uses it as a temporary inside a single expression.
class RenderRun {
public:
    // The clock pointer in the options must not be null. The start time is taken here, after
    // admission has been granted, so a wait for the GPU counts neither towards the time limit nor
    // in the logged seconds.
    RenderRun(const ComfyRenderRequest& request, std::string base, const RenderOptions& options)
        : m_request(request),
          m_options(options),
          m_clock(*options.clock),
          m_started(m_clock.monotonic_now()),
          m_relay(progress_relay(progress_target(request))),
          m_server(std::move(base), options.timeouts, options.server_trust) {}

    KindedResult<std::string> run() {
        ParsedWorkflow workflow = TRY(parse_api_workflow(m_request.workflow_json));
        // Read from the workflow as parsed, before values are injected or slots pruned, and needed
        // only at the end, when download picks the file.
        const std::optional<std::string> output_id = output_node_id(workflow.graph);
        const std::vector<SlotReference> resolved = TRY(resolve(workflow.bindings.ref_slots));
        const Uploads uploads = TRY(upload(resolved));
        const InjectionReport report = TRY(inject(workflow.graph, uploads));
        const nlohmann::json graph = TRY(finish_graph(report, uploads));

        // Opened before the prompt is queued, so that the instance's early events for this client
        // are not missed. An empty result is no failure: following then relies on polling.
        std::optional<ProgressReceiver> events = open_socket();
        const std::string prompt_id = TRY(submit_prompt(m_server, graph, m_client_id));
        // Called before any following, so the caller learns the id even if a later step fails. An
        // exception thrown by the callback ends the run.
        if (m_request.on_queued) m_request.on_queued(prompt_id);
        log_queued(prompt_id, resolved.size(), report, events.has_value());
        m_relay("queued", {.message = "Queued on ComfyUI…"});

        FollowLimits limits = m_options.follow;
        // Replaces whatever time limit the options hold: a request asking for 600 s gets 600 s,
        // and one that sets none gets 1800 s, or 30 minutes. The other follow limits stay as the
        // options give them.
        limits.time_limit = m_request.time_limit.value_or(DEFAULT_RENDER_TIME_LIMIT);
        const PromptFollowing following{.server = m_server,
                                        .prompt_id = prompt_id,
                                        .clock = m_clock,
                                        .started = m_started,
                                        .limits = limits,
                                        .relay = m_relay};
        const HistoryOutputs outputs = TRY(follow_prompt(following, std::move(events)));
        m_relay("downloading", {.message = "Downloading the render…"});
        return download(prompt_id, outputs, output_id);
    }

private:
    TextResult<std::vector<SlotReference>> resolve(const std::vector<std::string>& declared) {
        std::vector<std::string> roles;
        // Roles are listed in the order of the request's references, because upload later uses
        // each resolved entry's index to find the picture in that same list.
        for (const RenderReference& reference : m_request.references) {
            roles.push_back(reference.role);
        }
        std::vector<SlotReference> resolved;
        // With video slots the resolution cannot refuse the render; finish_graph prunes what stays
        // unfilled. Otherwise a resolution error ends the run before anything is uploaded.
        if (m_request.video_slots) {
            resolved = resolve_video_references(declared, roles);
        } else {
            resolved = TRY(resolve_references(declared, roles, m_request.target.kind));
        }
        if (resolved.size() < m_request.references.size()) {
            log::write(log::Level::Info, TARGET,
                       "shot has more references than the workflow declares — extras unused",
                       {{"resolved", m_request.references.size()}, {"declared", resolved.size()}});
        }
        return resolved;
    }

    KindedResult<Uploads> upload(const std::vector<SlotReference>& resolved) {
        // Two resolved references, one keyframe and three chain links announce 6 images.
        // References that no slot took are not counted, and a count of zero sends no event.
        const std::size_t count =
            resolved.size() + m_request.keyframes.size() + m_request.chain_references.size();
        if (count > 0) {
            m_relay("uploading_refs", {.message = fmt::format("Uploading {} image(s)…", count)});
        }
        Uploads uploads;
        for (const SlotReference& ref : resolved) {
            // ref.index counts in the request's reference list, not in the resolved list, which
            // may be shorter.
            const std::string& png = m_request.references[ref.index].png;
            uploads.references[ref.slot] =
                TRY(upload_reference(m_server, reference_upload_name(png), png));
        }
        for (const Keyframe& keyframe : m_request.keyframes) {
            uploads.keyframes[keyframe.slot] =
                TRY(upload_reference(m_server, reference_upload_name(keyframe.png), keyframe.png));
        }
        // Chain links go up under the file name they bring, whereas references and keyframes get a
        // name made from their bytes. The name the instance returns is the one kept, since the
        // graph has to refer to the file as stored.
        for (const ChainReferenceImage& link : m_request.chain_references) {
            std::string stored = TRY(upload_reference(m_server, link.file_name, link.png));
            uploads.chain.push_back({.image = std::move(stored), .role = link.role});
        }
        return uploads;
    }

    // The graph comes in as const and the filled one comes back inside the report, beside the
    // flags and lists saying what was applied; finish_graph and log_queued both depend on those.
    TextResult<InjectionReport> inject(const nlohmann::json& graph, const Uploads& uploads) const {
        return inject_parameters(graph, {.prompt = m_request.prompt,
                                         .seed = m_request.seed,
                                         .steps = m_request.steps,
                                         .frames = m_request.frames,
                                         .cfg = m_request.cfg,
                                         .dims = m_request.dims,
                                         .lora_strength = m_request.lora_strength,
                                         .reference_files = uploads.references,
                                         .keyframe_files = uploads.keyframes,
                                         .video_slots = m_request.video_slots});
    }

    // The injected graph with a clip's unfilled slots pruned and a compiled chain spliced on.
    TextResult<nlohmann::json> finish_graph(const InjectionReport& report,
                                            const Uploads& uploads) const {
        // Works on a copy, so the report stays whole for log_queued, which reads it after the
        // prompt is queued.
        nlohmann::json graph = report.graph;
        if (m_request.video_slots) {
            // Pruning goes by what the injection applied, not by what was uploaded, so it must run
            // after inject.
            graph = prune_unfilled_slots(graph, report.frames_applied, report.refs_applied);
            log::write(log::Level::Debug, TARGET, "pruned the unfilled slots off a video graph",
                       {{"generation_id", m_request.generation_id},
                        {"frames", log_list(report.frames_applied)},
                        {"refs", log_list(report.refs_applied)}});
        }
        // Guidance alone is enough to go on: an empty chain with a guidance value still passes
        // through the splice, while an empty chain without one leaves the graph as it is.
        if (uploads.chain.empty() && !m_request.guidance) return graph;
        graph = TRY(splice_reference_chain(graph, uploads.chain, m_request.guidance));
        log::write(log::Level::Info, TARGET, "spliced a compiled reference chain onto the workflow",
                   {{"generation_id", m_request.generation_id},
                    {"chain", uploads.chain.size()},
                    {"guidance", optional_text(m_request.guidance)}});
        return graph;
    }

    // The socket only speeds following up; without it the run polls /history.
    std::optional<ProgressReceiver> open_socket() {
        // Set before the first early return, so submission has a client id even when no socket can
        // be opened.
        m_client_id = uuid_v4();
        const auto url = progress_socket_url(m_server.base_url(), m_client_id);
        if (!url) {
            log::write(log::Level::Warn, TARGET,
                       "cannot derive a ws:// URL — polling /history instead",
                       {{"error", url.error()}});
            return std::nullopt;
        }
        // The reader occupies its executor for as long as the render lasts, so an executor passed
        // in must have a thread to spare for it.
        Executor& executor = m_options.socket_executor != nullptr ? *m_options.socket_executor
                                                                  : own_thread_executor();
        auto socket =
            open_progress_socket(*url, executor, m_options.socket, m_options.socket_trust);
        if (!socket) {
            log::write(log::Level::Warn, TARGET,
                       "progress socket unavailable — polling /history instead",
                       {{"error", socket.error()}});
            return std::nullopt;
        }
        return std::move(socket->events);
    }

    // Logs the values asked for beside the flags for what the graph took, so that a value the
    // workflow had no input for can be told from one that was used. refs counts resolved
    // references only, without keyframes or chain links.
    void log_queued(const std::string& prompt_id, std::size_t refs, const InjectionReport& report,
                    bool socket_open) const {
        log::write(log::Level::Info, TARGET, "queued ComfyUI prompt",
                   {{"prompt_id", prompt_id},
                    {"generation_id", m_request.generation_id},
                    {"seed", m_request.seed},
                    {"steps", optional_text(m_request.steps)},
                    {"cfg", m_request.cfg},
                    {"dims", dims_text(m_request.dims)},
                    {"lora_strength", optional_text(m_request.lora_strength)},
                    {"refs", refs},
                    {"seed_applied", report.seed_applied},
                    {"steps_applied", report.steps_applied},
                    {"cfg_applied", report.cfg_applied},
                    {"dims_applied", report.dims_applied},
                    {"turbo_applied", report.turbo_applied},
                    {"refs_applied", log_list(report.refs_applied)},
                    {"kind", kind_text(m_request)},
                    {"frames", optional_text(m_request.frames)},
                    {"frames_applied", log_list(report.frames_applied)},
                    {"length_applied", report.length_applied},
                    {"ws", socket_open}});
    }

    KindedResult<std::string> download(const std::string& prompt_id, const HistoryOutputs& outputs,
                                       const std::optional<std::string>& output_id) const {
        const HistoryImage file = TRY(pick_output_file(outputs, output_id));
        const bool animated = is_animated_output(outputs, file);
        // Tested before the download, so a still render never fetches the video. The opposite
        // case, a clip request whose output is not animated, is not refused here. This ending's
        // sentence has no "{}" and can be used unformatted.
        if (animated && !m_request.video) {
            return std::unexpected(std::string(run_ending_words(RunEnding::VideoForAStill)));
        }
        std::string bytes = TRY(download_render_output(
            m_server, {.filename = file.filename, .subfolder = file.subfolder, .type = file.type},
            m_request.video ? OutputKind::Clip : OutputKind::Still, m_options.caps));
        // Sent only once the bytes are in memory; no step after it returns a failure.
        m_relay("done", {});
        // Rounded down to whole seconds, so 61.9 s is logged as 61. The span includes uploads,
        // queueing and the download.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(m_clock.monotonic_now() - m_started);
        log::write(log::Level::Info, TARGET, "downloaded ComfyUI output",
                   {{"prompt_id", prompt_id},
                    {"file", file.filename},
                    {"bytes", bytes.size()},
                    {"kind", kind_text(m_request)},
                    {"animated", animated},
                    {"elapsed_s", elapsed.count()}});
        return bytes;
    }

    const ComfyRenderRequest& m_request;
    const RenderOptions& m_options;
    const Clock& m_clock;
    // Initialised from m_clock, so it must stay declared below it: members are initialised in
    // declaration order, whatever the constructor's list says.
    const Clock::Instant m_started;
    const ProgressRelay m_relay;
    const ComfyServer m_server;
    std::string m_client_id;
};

// Passes the address as the settings hold it, trailing slashes included. A clip asks for the video
// floor of 90112 MB, a still for 0.
AdmissionRequest admission_request(const ComfyRenderRequest& request) {
    return {.base_url = request.base_url,
            .vram_floor_mb = request.video ? VIDEO_VRAM_FLOOR_MB : 0,
            .target = request.target,
            .generation_id = request.generation_id,
            .video = request.video};
}

// The event and the log line read the refusal before its message and record are moved into the
// rejection; moving earlier would leave them with emptied text.
KindedResult<std::string> report_refusal(const ProgressRelay& relay,
                                         const ComfyRenderRequest& request, RenderRefusal refusal) {
    relay("error", {.message = refusal.message});
    log::write(log::Level::Warn, TARGET, "ComfyUI generation refused by GPU coordination",
               {{"generation_id", request.generation_id}, {"refusal", refusal.detail}});
    return std::unexpected(
        Rejection::refused(std::move(refusal.message), std::move(refusal.record)));
}

// Admission, the run under its guard, and the "error" event of a refusal or a failure.
KindedResult<std::string> admitted_run(const ManagedState& app, const ComfyRenderRequest& request,
                                       const RenderOptions& options) {
    // Separate from the relay inside RenderRun, because a failure may come before that object
    // exists or after it is gone.
    const ProgressRelay relay = progress_relay(progress_target(request));
    // Declared first, so it is dropped last: after the "error" event, on every road.
    AdmissionGuard guard;
    KindedResult<std::string> result;
    try {
        // Checked before admission too, so that the address GPU coordination sees holds none.
        if (auto base = render_base(request); !base) {
            result = std::unexpected(std::move(base.error()));
        } else {
            auto admission = render_admission(app).admit_render(admission_request(request));
            // Returns past the common failure report below, since report_refusal has already sent
            // the "error" event; falling through would send it twice. The guard is still empty
            // here.
            if (!admission) return report_refusal(relay, request, std::move(admission.error()));
            // Moved to the outer variable because admission ends with this block. Left there, the
            // guard would be released before the "error" event goes out.
            guard = std::move(*admission);
            result = run_prompt(request, options);
        }
    } catch (...) {
        // Turns anything thrown by admission or the run into an ordinary failure, so it too
        // reaches the report below instead of escaping from the task.
        result = std::unexpected(fmt::format("The ComfyUI render stopped on an internal error: {}",
                                             exception_text(std::current_exception())));
    }
    if (!result) {
        relay("error", {.message = result.error().message});
        log::write(log::Level::Error, TARGET, "ComfyUI generation failed",
                   {{"generation_id", request.generation_id}, {"error", result.error().message}});
    }
    return result;
}

}  // namespace

// Checks the address again because it can be called without admission. In that case no guard is
// held, and exceptions pass through to the caller.
KindedResult<std::string> run_prompt(const ComfyRenderRequest& request,
                                     const RenderOptions& options) {
    std::string base = TRY(render_base(request));
    return RenderRun(request, std::move(base), options).run();
}

Task<KindedResult<std::string>> run_with_admission(Executor& executor, const ManagedState& app,
                                                   ComfyRenderRequest request,
                                                   RenderOptions options) {
    // The task owns the request and a copy of the options, so the caller may let go of both. The
    // clock and socket executor are copied as pointers only, so they must outlive the task, as app
    // must.
    return post_task(executor, [&app, request = std::move(request), options] {
        return admitted_run(app, request, options);
    });
}

}  // namespace tolvane::imagegen::comfy
