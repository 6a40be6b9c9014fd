/*
 * Queues prompts and plays them one at a time on a worker thread, sending the client the messages
 * of a real run and saving generated files. queue() appends a job and wakes work(), which runs it
 * without the lock and then files its history. One mutex guards the queue, the running job, the
 * history and the control flags; one condition variable carries every wake-up. interrupt(),
 * release() and stop() only set flags, which the running job notices in pause() or hold(). Methods
 * ending in _locked expect the caller to hold the mutex.
 */
#include "comfyui/job_engine.hpp"

#include <fmt/format.h>

#include "comfyui/video_clip.hpp"
#include "infra/uuid.hpp"

namespace tolvane::standins::comfyui {

namespace {

constexpr std::uint32_t DEFAULT_SAMPLER_STEPS = 20;
// The node whose output is a video file rather than a picture.
constexpr std::string_view VIDEO_SAVE_CLASS = "SaveVideo";

template <class Data>
SocketMessage message(std::string type, const Data& data) {
    // Converts the data at once, so the same value can be both sent and kept in the history.
    return {std::move(type), json::to_value(data)};
}

std::uint32_t sampler_steps(const GraphNode& node, const JobScript& script) {
    // A positive count in the script overrides the graph.
    if (script.steps > 0) return script.steps;
    const auto found = node.inputs.find("steps");
    // Only a whole number from 0 to 10,000 is taken. A link to another node, a negative value or
    // 10,001 falls back to 20 rather than being clamped; 0 is kept and gives a sampler without
    // progress messages.
    if (found != node.inputs.end() && found->is_number_unsigned() &&
        found->get<std::uint64_t>() <= 10'000) {
        return static_cast<std::uint32_t>(found->get<std::uint64_t>());
    }
    return DEFAULT_SAMPLER_STEPS;
}

// Where a job's scripted failure strikes: its first sampler, else its last node.
std::size_t failing_node(const std::vector<GraphNode>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].role == NodeRole::Sampler) return i;
    }
    // For an empty graph the 0 is never used, as the loop in run() has no nodes to visit.
    return order.empty() ? 0 : order.size() - 1;
}

}  // namespace

nlohmann::json JobEngine::Job::queue_entry() const {
    return nlohmann::json::array({number, id, graph.graph, extra_data, graph.output_ids});
}

// The thread starts inside the initialiser list, so members that work() touches must be declared
// before m_worker.
JobEngine::JobEngine(JobEngineParts parts, JobScript default_script)
    : m_parts(parts), m_default_script(std::move(default_script)), m_worker([this] { work(); }) {}

JobEngine::~JobEngine() {
    stop();
}

void JobEngine::stop() {
    {
        // Set under the lock, or the worker could test the flag, miss the change and sleep through
        // the notification.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // Joined without the lock, which the worker needs to finish. A running job ends as interrupted
    // at its next pause, and pending jobs are not started. The joinable test lets a second call
    // pass.
    if (m_worker.joinable()) m_worker.join();
}

void JobEngine::script_next(JobScript script) {
    std::lock_guard lock(m_mutex);
    // Scripts are used up in order, one for each prompt queued; prompts beyond them get the
    // default script.
    m_scripts.push_back(std::move(script));
}

PromptAccepted JobEngine::queue(PromptGraph graph, const std::string& client_id,
                                nlohmann::json extra_data) {
    // Assigning by key throws on a JSON array or string, so anything but an object is replaced
    // first.
    if (!extra_data.is_object()) extra_data = nlohmann::json::object();
    extra_data["client_id"] = client_id;
    PromptAccepted accepted;
    {
        std::lock_guard lock(m_mutex);
        // The number is drawn under the same lock as the push, so numbers and queue order agree.
        Job job{uuid_v4(), m_next_number++,       std::move(graph),
                client_id, std::move(extra_data), m_default_script};
        if (!m_scripts.empty()) {
            job.script = std::move(m_scripts.front());
            m_scripts.pop_front();
        }
        // Copied out before the job is moved into the queue.
        accepted.prompt_id = job.id;
        accepted.number = job.number;
        m_pending.push_back(std::move(job));
        // Under the lock, so the worker cannot start the job before its client
        // has heard that the queue grew.
        announce_queue_locked();
    }
    m_changed.notify_all();
    return accepted;
}

QueueAnswer JobEngine::queue_state() const {
    std::lock_guard lock(m_mutex);
    QueueAnswer answer;
    // Both lists are read under one lock, so a job moving from pending to running is not seen
    // twice or lost.
    if (m_running) answer.queue_running.push_back(m_running->queue_entry());
    for (const Job& job : m_pending) answer.queue_pending.push_back(job.queue_entry());
    return answer;
}

std::uint32_t JobEngine::queue_remaining() const {
    std::lock_guard lock(m_mutex);
    return remaining_locked();
}

std::uint32_t JobEngine::remaining_locked() const {
    // For callers that already hold the mutex: it is not recursive, so they must not call
    // queue_remaining().
    return static_cast<std::uint32_t>(m_pending.size() + (m_running ? 1 : 0));
}

std::optional<HistoryEntry> JobEngine::history(const std::string& prompt_id) const {
    std::lock_guard lock(m_mutex);
    auto found = m_history.find(prompt_id);
    // A job that is still pending or running has no entry yet, so it reads like an unknown id.
    if (found == m_history.end()) return std::nullopt;
    return found->second;
}

void JobEngine::remove_pending(const std::vector<std::string>& prompt_ids) {
    std::lock_guard lock(m_mutex);
    // Unknown ids are ignored, and the running job is untouched because it has already left
    // m_pending. The queue is announced even when nothing was removed.
    std::erase_if(m_pending, [&](const Job& job) {
        return std::ranges::find(prompt_ids, job.id) != prompt_ids.end();
    });
    announce_queue_locked();
}

void JobEngine::clear_pending() {
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    announce_queue_locked();
}

void JobEngine::interrupt() {
    {
        std::lock_guard lock(m_mutex);
        // Without a running job the request is dropped, so it cannot strike the next one.
        if (m_running) m_interrupted = true;
    }
    m_changed.notify_all();
}

void JobEngine::release() {
    {
        std::lock_guard lock(m_mutex);
        // Work() clears this when a job starts, so a release given earlier has no effect. One
        // given during the job but before its hold lets that hold pass at once.
        m_released = true;
    }
    m_changed.notify_all();
}

void JobEngine::announce_queue_locked() {
    // Goes to all sockets, not just one client, and while the mutex is held, so the counts go out
    // in the order of the changes.
    m_parts.sockets.broadcast(
        json::to_text(message("status", StatusData{{{remaining_locked()}}, std::nullopt})));
}

bool JobEngine::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(m_mutex);
    // Returns early on an interrupt or stop. A delay of 0 merely tests the flags. The wait is in
    // real time; m_parts.clock supplies only timestamps.
    m_changed.wait_for(lock, delay, [this] { return m_interrupted || m_stopping; });
    return !(m_interrupted || m_stopping);
}

bool JobEngine::hold() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_released || m_interrupted || m_stopping; });
    // Waits without a time limit. An interrupt or stop beats a release that arrived with it.
    return m_released && !m_interrupted && !m_stopping;
}

std::uint64_t JobEngine::now_ms() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          m_parts.clock.now().time_since_epoch())
                                          .count());
}

TextResult<SavedFile> JobEngine::save_output(const GraphNode& node, const Job& job) {
    const bool preview = node.role == NodeRole::PreviewOutput;
    std::string prefix = preview ? "ComfyUI_temp" : "ComfyUI";
    // The contains test must come first: operator[] on a const JSON object requires the key to
    // exist.
    if (!preview && node.inputs.contains("filename_prefix") &&
        node.inputs["filename_prefix"].is_string()) {
        prefix = node.inputs["filename_prefix"].get<std::string>();
    }
    // A prefix with folders in it saves into those folders, as "video/clip" does.
    std::string subfolder;
    // Splits at the last slash: "a/b/clip" saves into "a/b" with the prefix "clip".
    if (const std::size_t slash = prefix.rfind('/'); slash != std::string::npos) {
        subfolder = prefix.substr(0, slash);
        prefix = prefix.substr(slash + 1);
    }
    std::uint32_t counter = 0;
    {
        std::lock_guard lock(m_mutex);
        // Counts separately for each folder and prefix, starting at 1: the first file for
        // "video/clip" is "clip_00001_.mp4" in "video". The lock covers only the counter, not the
        // slower making of the bytes.
        counter = ++m_file_counters[subfolder + "/" + prefix];
    }
    const bool clip = node.class_type == VIDEO_SAVE_CLASS;
    SavedFile saved{fmt::format("{}_{:05}_.{}", prefix, counter, clip ? "mp4" : "png"), subfolder,
                    preview ? "temp" : "output"};
    std::string bytes;
    // Scripted bytes win over everything. With still_as_clip a video node gets picture bytes under
    // its .mp4 name.
    if (job.script.output_bytes) {
        bytes = *job.script.output_bytes;
    } else if (clip && !job.script.still_as_clip) {
        // A clip that cannot be made returns its text here, and run() reports it as the node's
        // failure.
        bytes = TRY(clip_mp4(clip_shape_of(job.graph)));
    } else {
        bytes = seeded_png(job.script.output, job.graph.seed);
    }
    // The store's key runs type, subfolder, filename, so the fields are passed in reverse.
    m_parts.files.put({saved.type, saved.subfolder, saved.filename}, std::move(bytes));
    return saved;
}

HistoryEntry JobEngine::run(const Job& job) {
    // Starts out as a success; only stop_at changes that.
    HistoryEntry entry{job.queue_entry(), {}, {"success", true, {}}, nlohmann::json::object()};
    auto say = [&](const SocketMessage& said, bool recorded) {
        // A silent script mutes the socket but not the history, so such a job can be followed only
        // by asking for it.
        if (!job.script.silent) m_parts.sockets.send_to(job.client_id, json::to_text(said));
        if (recorded)
            entry.status.messages.push_back(nlohmann::json::array({said.type, said.data}));
    };
    std::vector<std::string> executed;
    // An execution error carries the script's exception unless the node's own failure is given.
    auto stop_at = [&](const GraphNode& node, JobEnd end,
                       std::optional<std::string> failure = std::nullopt) {
        // The new status is built from the old messages before it is assigned, so what was
        // recorded so far survives.
        entry.status = {"error", false, std::move(entry.status.messages)};
        if (end == JobEnd::ExecutionError) {
            // A given failure comes from saving a file and is reported as a RuntimeError.
            ExecutionErrorData error{job.id,
                                     node.id,
                                     node.class_type,
                                     executed,
                                     failure ? *failure : job.script.exception_message,
                                     failure ? "RuntimeError" : job.script.exception_type};
            error.timestamp = now_ms();
            say(message("execution_error", error), true);
        } else {
            say(message("execution_interrupted",
                        InterruptedData{job.id, node.id, node.class_type, executed, now_ms()}),
                true);
        }
        return entry;
    };

    m_parts.card.load_models();
    say(message("execution_start", PromptStamp{job.id, now_ms()}), true);
    say(message("execution_cached", CachedData{{}, job.id, now_ms()}), true);
    const std::vector<GraphNode>& order = job.graph.order;
    const std::size_t failing = failing_node(order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const GraphNode& node = order[i];
        // A zero pause lets an interrupt or stop take effect between nodes, even in a graph
        // without samplers.
        if (!pause(std::chrono::milliseconds(0))) return stop_at(node, JobEnd::Interrupted);
        say(message("executing", ExecutingData{node.id, node.id, job.id}), false);
        // Comes after the "executing" message, so the client has heard which node fails. A sampler
        // that fails this way sends no progress.
        if (i == failing && job.script.end != JobEnd::Success) return stop_at(node, job.script.end);
        if (node.role == NodeRole::Sampler) {
            const std::uint32_t steps = sampler_steps(node, job.script);
            for (std::uint32_t step = 1; step <= steps; ++step) {
                if (!pause(job.script.step_delay)) return stop_at(node, JobEnd::Interrupted);
                say(message("progress", ProgressData{step, steps, job.id, node.id}), false);
                // The step's progress is sent before the hold, so a client can wait for that
                // message and then act on a job known to be standing still.
                if (job.script.hold_after_step == step && !hold()) {
                    return stop_at(node, JobEnd::Interrupted);
                }
            }
        }
        // Every role other than these two saves a file.
        if (node.role != NodeRole::Plain && node.role != NodeRole::Sampler) {
            auto saved = save_output(node, job);
            if (!saved) return stop_at(node, JobEnd::ExecutionError, std::move(saved).error());
            NodeOutput output{{std::move(*saved)}, std::nullopt};
            if (node.role == NodeRole::SaveAnimated) output.animated = std::vector<bool>{true};
            entry.outputs[node.id] = output;
            say(message("executed", ExecutedData{node.id, node.id, output, job.id}), false);
        }
        // Reached only when the node is done, which keeps a failing node out of the lists sent
        // with errors.
        executed.push_back(node.id);
    }
    say(message("execution_success", PromptStamp{job.id, now_ms()}), true);
    return entry;
}

void JobEngine::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            // Tested before the queue, so a stop leaves pending jobs unrun.
            if (m_stopping) return;
            job = std::move(m_pending.front());
            m_pending.pop_front();
            // A copy: readers see m_running under the lock, while run() uses the local job without
            // it.
            m_running = job;
            // Both flags belong to one job, so leftovers from the previous one are cleared in the
            // same step that makes this one current.
            m_interrupted = false;
            m_released = false;
        }
        HistoryEntry entry = run(job);
        {
            std::lock_guard lock(m_mutex);
            // Filed under the same lock that clears m_running, so no reader finds the job in
            // neither place.
            m_history[job.id] = std::move(entry);
            m_running.reset();
            m_interrupted = false;
            announce_queue_locked();
        }
        // Sent after the history is filed, so a client that asks for the result on hearing the
        // null node finds it.
        if (!job.script.silent) {
            m_parts.sockets.send_to(
                job.client_id,
                json::to_text(
                    message("executing", ExecutingData{std::nullopt, std::nullopt, job.id})));
        }
    }
}

}  // namespace tolvane::standins::comfyui
