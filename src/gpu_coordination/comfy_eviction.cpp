#include "gpu_coordination/comfy_eviction.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr const char* TARGET = "gpu";

// Where the free's thread leaves its result for the run that waits on it.
struct PendingFree {
    std::mutex mutex;
    std::condition_variable_any done;
    std::optional<FreeResult> result;
};

std::string figure(const std::optional<std::uint64_t>& megabytes) {
    return megabytes ? std::to_string(*megabytes) : std::string("none");
}

std::string refusal_word(const std::optional<FreeRefusal>& refused) {
    return refused ? json::to_value(*refused).get<std::string>() : std::string("none");
}

}  // namespace

EvictionOutcome eviction_outcome(const FreeResult& result) {
    if (result.refused) {
        switch (*result.refused) {
            case FreeRefusal::NotConfigured:
                return eviction::Declined{"no ComfyUI address is configured"};
            case FreeRefusal::QueueBusy:
                return eviction::Declined{
                    "ComfyUI has work in flight, so its models were left loaded"};
            case FreeRefusal::QueueUnknown:
                return eviction::Declined{
                    "ComfyUI's queue couldn't be read, so its models were left loaded"};
        }
    }
    if (result.ok) return eviction::Released{};
    return eviction::Failed{result.error.value_or("ComfyUI didn't accept the request")};
}

void evict_comfy_models(GpuCoordinationState& state, const ComfyEviction& eviction,
                        const WaitableClock& clock, Executor& executor) {
    const Clock::Instant start = clock.monotonic_now();
    const Clock::Instant deadline = start + eviction.budget;
    auto pending = std::make_shared<PendingFree>();
    const CancellationToken abandon;
    executor.post([pending, abandon, &clock,
                   server = imagegen::comfy::ComfyServer(eviction.base_url, eviction.timeouts),
                   timing = eviction.timing] {
        FreeResult result = free_comfy_models(server, ConfirmIdle::Yes, clock, timing, abandon);
        {
            const std::lock_guard guard(pending->mutex);
            pending->result = std::move(result);
        }
        pending->done.notify_all();
    });

    std::optional<FreeResult> finished;
    {
        std::unique_lock lock(pending->mutex);
        if (clock.wait_until(lock, pending->done, deadline,
                             [&] { return pending->result.has_value(); })) {
            finished = std::move(pending->result);
        }
    }
    if (!finished) {
        abandon.cancel();
        log::write(log::Level::Warn, TARGET,
                   "coordinated ComfyUI eviction timed out — releasing the pool slot regardless",
                   {{"base_url", eviction.base_url},
                    {"budget_s",
                     std::chrono::duration_cast<std::chrono::seconds>(eviction.budget).count()}});
        state.record_eviction_outcome(RemoteService::Comfy, eviction::TimedOut{});
        return;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonic_now() - start);
    log::write(log::Level::Info, TARGET, "coordinated ComfyUI eviction finished",
               {{"base_url", eviction.base_url},
                {"ok", finished->ok},
                {"freed", finished->freed},
                {"refused", refusal_word(finished->refused)},
                {"vram_free_before_mb", figure(finished->vram_free_before_mb)},
                {"vram_free_after_mb", figure(finished->vram_free_after_mb)},
                {"elapsed_ms", elapsed.count()},
                {"error", finished->error.value_or("none")}});
    state.record_eviction_outcome(RemoteService::Comfy, eviction_outcome(*finished));
}

}  // namespace tolvane::gpu_coordination
