#pragma once
// The instance's prompt queue and its one worker. A queued prompt is pending,
// then running, then in the history, and is never in two of those at once:
// it moves from running to the history in one step, before its client hears
// that the prompt is over. While it runs, its job sends execution_start,
// execution_cached, executing and progress for its nodes, executed for each
// output node, and execution_success, execution_error or
// execution_interrupted, to the socket of its client id only; the queue's
// status goes to every socket whenever the queue changes, and last comes
// executing with a null node.
//
// Threads: any for the public members (one lock guards the queue and the
// history); the worker runs on a thread of its own, joined by stop() and
// the destructor. The catalogue, store, sockets, card and clock must outlive it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comfyui/client_sockets.hpp"
#include "comfyui/comfy_messages.hpp"
#include "comfyui/file_store.hpp"
#include "comfyui/job_script.hpp"
#include "comfyui/prompt_graph.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "shared/gpu_card.hpp"

namespace tolvane::standins::comfyui {

struct JobEngineParts {
    FileStore& files;
    ClientSockets& sockets;
    GpuCard& card;
    const Clock& clock;
};

class JobEngine {
public:
    JobEngine(JobEngineParts parts, JobScript default_script);
    ~JobEngine();
    JobEngine(const JobEngine&) = delete;
    JobEngine& operator=(const JobEngine&) = delete;

    // The script of the next prompt queued (scripts are taken in order); a
    // prompt queued with none waiting runs the default script.
    void script_next(JobScript script);
    PromptAccepted queue(PromptGraph graph, const std::string& client_id,
                         nlohmann::json extra_data);

    QueueAnswer queue_state() const;
    std::uint32_t queue_remaining() const;
    std::optional<HistoryEntry> history(const std::string& prompt_id) const;

    void remove_pending(const std::vector<std::string>& prompt_ids);
    void clear_pending();
    // Interrupts the running job, if any, at its next step.
    void interrupt();
    // Lets a job held by its script go on.
    void release();
    void stop();

private:
    struct Job {
        std::string id;
        std::uint64_t number = 0;
        PromptGraph graph;
        std::string client_id;
        nlohmann::json extra_data;
        JobScript script;

        nlohmann::json queue_entry() const;
    };
    // What running one job left for the history.
    HistoryEntry run(const Job& job);

    void work();
    // Both with the lock held. Sending only queues, so the lock is held briefly.
    void announce_queue_locked();
    std::uint32_t remaining_locked() const;
    // Waits out `delay`, or until the job is interrupted; false when it was.
    bool pause(std::chrono::milliseconds delay);
    // Waits for release(); false when an interrupt or the stop came first.
    bool hold();
    std::uint64_t now_ms() const;
    // Stores the picture or clip an output node saves and names it as the
    // history does; the error is why the clip could not be made.
    TextResult<SavedFile> save_output(const GraphNode& node, const Job& job);

    JobEngineParts m_parts;
    JobScript m_default_script;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<JobScript> m_scripts;
    std::deque<Job> m_pending;
    std::optional<Job> m_running;
    std::map<std::string, HistoryEntry> m_history;
    std::map<std::string, std::uint32_t> m_file_counters;  // by output name prefix
    std::uint64_t m_next_number = 0;
    bool m_interrupted = false;
    bool m_released = false;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace tolvane::standins::comfyui
