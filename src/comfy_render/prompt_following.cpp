#include "comfy_render/prompt_following.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "comfy_client/abandoned_prompt.hpp"
#include "comfy_client/history_entry.hpp"
#include "comfy_client/queue_placement.hpp"
#include "comfy_render/run_endings.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// What one step of following decided: go on, or end with outputs or an error.
using Verdict = std::optional<KindedResult<HistoryOutputs>>;

const char* slot_name(QueuePlacement placement) {
    return placement == QueuePlacement::Running ? "running" : "queued";
}

class Follower {
public:
    explicit Follower(const PromptFollowing& following) : m_f(following) {}

    KindedResult<HistoryOutputs> run(std::optional<ProgressReceiver> events) {
        if (events) {
            Verdict verdict = socket_phase(*events);
            events.reset();
            if (verdict) return std::move(*verdict);
        }
        return history_phase();
    }

private:
    nanoseconds remaining() const {
        const nanoseconds elapsed = m_f.clock.monotonic_now() - m_f.started;
        return std::max(nanoseconds::zero(), nanoseconds(m_f.limits.time_limit) - elapsed);
    }

    KindedResult<HistoryOutputs> abandon() const {
        return std::unexpected(
            cancel_abandoned_prompt(m_f.server, m_f.prompt_id,
                                    fmt::format(run_ending_words(RunEnding::PastTimeLimit),
                                                m_f.limits.time_limit.count() / 60)));
    }

    bool for_this_prompt(const std::optional<std::string>& prompt_id) const {
        return !prompt_id || *prompt_id == m_f.prompt_id;
    }

    // A finished entry ends following; a failed one or a failed request ends it too.
    static Verdict judge(KindedResult<HistoryEntryState> entry) {
        if (!entry) return std::unexpected(std::move(entry.error()));
        if (auto* finished = std::get_if<HistoryFinished>(&*entry)) {
            return std::move(finished->outputs);
        }
        if (auto* failed = std::get_if<HistoryFailed>(&*entry)) {
            return std::unexpected(std::move(failed->message));
        }
        return std::nullopt;
    }

    // A poll bounded by the remaining time as well as by the request limit.
    KindedResult<HistoryEntryState> poll() const {
        ServerTimeouts timeouts = m_f.server.timeouts();
        timeouts.request = std::min(timeouts.request, duration_cast<milliseconds>(remaining()));
        return fetch_history_entry(ComfyServer(m_f.server.base_url(), timeouts, m_f.server.trust()),
                                   m_f.prompt_id);
    }

    // `read` until it answers, sent again after a failure up to the retries,
    // a poll interval apart, within the time limit.
    template <class Read>
    KindedResult<HistoryEntryState> with_retries(Read read) const {
        KindedResult<HistoryEntryState> entry = read();
        for (std::uint32_t retry = 0; !entry && retry < m_f.limits.history_retries; ++retry) {
            const nanoseconds left = remaining();
            if (left == nanoseconds::zero()) break;
            log::write(log::Level::Info, "comfy", "ComfyUI history request failed — asking again",
                       {{"prompt_id", m_f.prompt_id}, {"error", entry.error().message}});
            m_f.clock.sleep_for(std::min(left, nanoseconds(m_f.limits.poll_interval)));
            entry = read();
        }
        return entry;
    }

    // After a stall window of silence: nullopt keeps following (a new window).
    Verdict stalled(const char* still_queued_line) const {
        const QueuePlacement placement = read_queue_placement(m_f.server, m_f.prompt_id);
        if (placement == QueuePlacement::Running || placement == QueuePlacement::Pending) {
            log::write(log::Level::Info, "comfy", still_queued_line,
                       {{"prompt_id", m_f.prompt_id}, {"slot", slot_name(placement)}});
            return std::nullopt;
        }
        if (placement == QueuePlacement::Unknown) return std::nullopt;
        // The prompt may have finished while the socket said nothing, or
        // between the last poll and the queue read.
        if (Verdict verdict = judge(
                with_retries([this] { return fetch_history_entry(m_f.server, m_f.prompt_id); }))) {
            return verdict;
        }
        return std::unexpected(
            fmt::format(run_ending_words(RunEnding::StalledAndGone),
                        duration_cast<seconds>(m_f.limits.stall_window).count() / 60));
    }

    // nullopt: the socket phase is over and the /history phase follows.
    Verdict socket_phase(ProgressReceiver& events) {
        for (;;) {
            const nanoseconds left = remaining();
            if (left == nanoseconds::zero()) return abandon();
            const nanoseconds wait = std::min(left, nanoseconds(m_f.limits.stall_window));
            ChannelReceive received =
                events.receive_until(m_f.clock.monotonic_now() + wait, m_f.clock);
            if (std::holds_alternative<ChannelClosed>(received)) return std::nullopt;
            if (std::holds_alternative<WaitTimedOut>(received)) {
                if (remaining() == nanoseconds::zero()) return abandon();
                Verdict verdict =
                    stalled("no progress messages, but the prompt is still queued — waiting");
                if (verdict) return verdict;
                continue;
            }
            const auto outcome = std::visit([this](const auto& event) { return on(event); },
                                            std::get<ProgressEvent>(received));
            if (outcome == SocketStep::Over) return std::nullopt;
            if (outcome == SocketStep::Failed) return std::unexpected(std::move(m_failure));
        }
    }

    enum class SocketStep { Continue, Over, Failed };

    SocketStep on(const StatusEvent& event) {
        m_f.relay(m_started ? "running" : "queued", {.queue_position = event.queue_remaining});
        return SocketStep::Continue;
    }
    SocketStep on(const ExecutingEvent& event) {
        if (!event.node && for_this_prompt(event.prompt_id)) return SocketStep::Over;
        m_started = true;
        m_f.relay("running", {});
        return SocketStep::Continue;
    }
    SocketStep on(const ProgressStepEvent& event) {
        m_started = true;
        m_f.relay("running", {.step = event.value, .total_steps = event.max});
        return SocketStep::Continue;
    }
    SocketStep on(const ExecutedEvent&) { return SocketStep::Continue; }
    SocketStep on(const ExecutionCachedEvent& event) {
        if (for_this_prompt(event.prompt_id)) {
            log::write(log::Level::Info, "comfy", "ComfyUI served this prompt from cache");
        }
        return SocketStep::Continue;
    }
    SocketStep on(const ExecutionErrorEvent& event) {
        if (!for_this_prompt(event.prompt_id)) return SocketStep::Continue;
        m_failure = event.message;
        return SocketStep::Failed;
    }
    SocketStep on(const ExecutionInterruptedEvent& event) {
        if (!for_this_prompt(event.prompt_id)) return SocketStep::Continue;
        m_failure = run_ending_words(RunEnding::Interrupted);
        return SocketStep::Failed;
    }

    KindedResult<HistoryOutputs> history_phase() {
        Clock::Instant window_start = m_f.clock.monotonic_now();
        std::uint64_t polls = 0;
        for (;;) {
            if (remaining() == nanoseconds::zero()) return abandon();
            KindedResult<HistoryEntryState> entry = with_retries([this] { return poll(); });
            if (!entry && remaining() == nanoseconds::zero()) return abandon();
            if (Verdict verdict = judge(std::move(entry))) return std::move(*verdict);
            if (m_f.clock.monotonic_now() - window_start >= m_f.limits.stall_window) {
                Verdict verdict =
                    stalled("not in /history yet, but the prompt is still queued — waiting");
                if (verdict) return std::move(*verdict);
                window_start = m_f.clock.monotonic_now();
            }
            ++polls;
            if (m_f.limits.polls_per_report != 0 && polls % m_f.limits.polls_per_report == 0) {
                const auto elapsed =
                    duration_cast<seconds>(m_f.clock.monotonic_now() - m_f.started);
                log::write(log::Level::Debug, "comfy", "still waiting for the ComfyUI job",
                           {{"prompt_id", m_f.prompt_id},
                            {"polls", polls},
                            {"elapsed_s", elapsed.count()}});
            }
            const nanoseconds left = remaining();
            if (left == nanoseconds::zero()) return abandon();
            m_f.clock.sleep_for(std::min(left, nanoseconds(m_f.limits.poll_interval)));
        }
    }

    const PromptFollowing& m_f;
    bool m_started = false;
    std::string m_failure;
};

}  // namespace

KindedResult<HistoryOutputs> follow_prompt(const PromptFollowing& following,
                                           std::optional<ProgressReceiver> events) {
    return Follower(following).run(std::move(events));
}

}  // namespace tolvane::imagegen::comfy
