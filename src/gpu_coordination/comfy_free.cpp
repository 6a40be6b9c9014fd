#include "gpu_coordination/comfy_free.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>

#include "comfy_client/queue_placement.hpp"
#include "comfy_client/system_stats.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::gpu_coordination {
namespace {

using imagegen::comfy::ComfyServer;
using imagegen::comfy::Limit;

constexpr const char* TARGET = "gpu";

bool missing_or_array(const nlohmann::json& queue, const char* key) {
    const auto found = queue.find(key);
    return found == queue.end() || found->is_array();
}

FreeResult queue_unknown(std::string error) {
    return FreeResult{.refused = FreeRefusal::QueueUnknown, .error = std::move(error)};
}

// Refuses unless the instance's queue reads idle.
std::optional<FreeResult> queue_guard(const ComfyServer& server) {
    const auto answer = server.send({.url = "/queue"}, Limit::Quick);
    if (!answer) return queue_unknown(answer.error().message);
    if (!answer->is_success()) {
        return queue_unknown(fmt::format("ComfyUI /queue answered {}", answer->status_text()));
    }
    const auto queue = json::parse(answer->body);
    if (!queue) {
        return queue_unknown(fmt::format("{} did not return a ComfyUI queue: {}", server.base_url(),
                                         queue.error().message));
    }
    switch (queue_state(*queue)) {
        case QueueState::Idle:
            return std::nullopt;
        case QueueState::Busy:
            log::write(log::Level::Info, TARGET,
                       "refusing POST /free — the instance has work in flight",
                       {{"base_url", server.base_url()}});
            return FreeResult{.refused = FreeRefusal::QueueBusy};
        case QueueState::Unknown:
            break;
    }
    return queue_unknown(
        fmt::format("{} did not return a ComfyUI queue: expected an object whose queue_running and "
                    "queue_pending are lists",
                    server.base_url()));
}

// The sentence of a /free that was not accepted; none when it was.
std::optional<std::string> post_free(const ComfyServer& server) {
    const auto answer = server.send({.method = http::Method::Post,
                                     .url = "/free",
                                     .headers = {{"Content-Type", "application/json"}},
                                     .body = R"({"unload_models":true})"},
                                    Limit::Request);
    if (!answer) return answer.error().message;
    if (!answer->is_success()) {
        return fmt::format("ComfyUI /free answered {}", answer->status_text());
    }
    return std::nullopt;
}

std::uint64_t whole_ms(std::chrono::nanoseconds elapsed) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

QueueState queue_state(const nlohmann::json& queue) {
    if (!queue.is_object() || !missing_or_array(queue, "queue_running") ||
        !missing_or_array(queue, "queue_pending")) {
        return QueueState::Unknown;
    }
    return imagegen::comfy::queue_idle(queue) ? QueueState::Idle : QueueState::Busy;
}

std::optional<std::uint64_t> read_free_vram(const ComfyServer& server) {
    const auto stats = imagegen::comfy::fetch_system_stats(server);
    if (!stats) return std::nullopt;
    return imagegen::comfy::parse_system_stats(*stats).vram_free_mb;
}

FreeResult free_comfy_models(const ComfyServer& server, ConfirmIdle confirm,
                             const WaitableClock& clock, FreeTiming timing,
                             const CancellationToken& abandon) {
    if (confirm == ConfirmIdle::Yes) {
        if (auto refused = queue_guard(server)) return std::move(*refused);
    }
    const std::optional<std::uint64_t> before = read_free_vram(server);
    if (auto failure = post_free(server)) {
        log::write(log::Level::Warn, TARGET, "POST /free failed",
                   {{"base_url", server.base_url()}, {"error", *failure}});
        return FreeResult{.vram_free_before_mb = before,
                          .vram_free_after_mb = before,
                          .error = std::move(failure)};
    }
    if (!before) {
        return FreeResult{
            .ok = true,
            .error =
                "The instance doesn't report free VRAM, so the release couldn't be confirmed."};
    }
    FreeResult result{.ok = true, .vram_free_before_mb = before, .vram_free_after_mb = before};
    const Clock::Instant start = clock.monotonic_now();
    for (;;) {
        const auto elapsed = clock.monotonic_now() - start;
        if (elapsed >= timing.window) {
            result.waited_ms = whole_ms(elapsed);
            result.error = fmt::format(
                "ComfyUI accepted the request but free VRAM hadn't risen after {}s. Its cleanup "
                "is asynchronous — the status panel will catch up.",
                std::chrono::duration_cast<std::chrono::seconds>(timing.window).count());
            return result;
        }
        if (abandon.wait_until(clock.monotonic_now() + timing.poll_interval, clock) ==
            WaitEnd::Cancelled) {
            result.waited_ms = whole_ms(clock.monotonic_now() - start);
            return result;
        }
        // A reading that fails changes nothing; the window still ends the loop.
        if (const auto reading = read_free_vram(server)) {
            result.vram_free_after_mb = reading;
            if (*reading > *before) {
                result.freed = true;
                result.waited_ms = whole_ms(clock.monotonic_now() - start);
                return result;
            }
        }
    }
}

}  // namespace tolvane::gpu_coordination
