// Render and chat-side admission on an uncontended pool. The render's
// headroom read goes to a ComfyUI stand-in on loopback; the bare read beside
// it is the peer, so that admission's own cost is the difference.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "comfy_client/settings_store.hpp"
#include "comfy_client/system_stats.hpp"
#include "comfyui/comfy_standin.hpp"
#include "gpu_coordination/admission.hpp"
#include "gpu_coordination/chat_admission.hpp"
#include "gpu_coordination/host_key.hpp"
#include "infra/paths.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"

namespace {

using namespace tolvane;
namespace gc = gpu_coordination;

class SilentEvents final : public gc::WaitEvents {
public:
    void announce(const gc::GpuWaiting&) override {}
    void resolve(const gc::GpuWaitingResolved&) override {}
};

// A coordinated instance with ample headroom, and the manager's pools.
struct Setup {
    Setup() {
        comfy = std::move(*standins::comfyui::ComfyStandin::start({}));
        dir = std::filesystem::temp_directory_path() / "tolvane-admission-bench";
        (void)imagegen::comfy::save_settings(dir, {.enabled = true,
                                                   .base_url = comfy->base_url(),
                                                   .coordinate_gpu = true,
                                                   .min_free_before_render_mb = 1024});
        context = {.app_dir = dir,
                   .pools = memory::coordination_pools(manager),
                   .events = std::make_shared<SilentEvents>()};
    }
    ~Setup() {
        comfy->stop();
        std::filesystem::remove_all(dir);
    }

    std::unique_ptr<standins::comfyui::ComfyStandin> comfy;
    std::filesystem::path dir;
    std::shared_ptr<memory::MemoryManager> manager = memory::MemoryManager::create();
    gc::RenderAdmissionContext context;
};

void render_admission_measured(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        auto admitted = gc::admit_render(setup.context, setup.comfy->base_url(), 0);
        benchmark::DoNotOptimize(admitted);
    }
}
BENCHMARK(render_admission_measured)->Unit(benchmark::kMicrosecond);

// The host's answer alone: the same /system_stats read with nothing around it.
void system_stats_read(benchmark::State& state) {
    Setup setup;
    const imagegen::comfy::ComfyServer server(setup.comfy->base_url());
    for (auto _ : state) {
        auto stats = imagegen::comfy::fetch_system_stats(server);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(system_stats_read)->Unit(benchmark::kMicrosecond);

// Behind a render in flight: the whole decision, no request.
void render_admission_behind_render(benchmark::State& state) {
    Setup setup;
    const auto running =
        setup.manager->mark_busy(gc::host_key(setup.comfy->base_url()), gc::BusyKind::Render);
    for (auto _ : state) {
        auto admitted = gc::admit_render(setup.context, setup.comfy->base_url(), 0);
        benchmark::DoNotOptimize(admitted);
    }
}
BENCHMARK(render_admission_behind_render)->Unit(benchmark::kMicrosecond);

// A coordinated send whose model is resident: counted, slot taken, admitted.
void chat_admission(benchmark::State& state) {
    Setup setup;
    const std::string host = *gc::host_key(setup.comfy->base_url());
    const chat::ModelProvider provider{.id = "gpu-box",
                                       .kind = chat::ProviderKind::Ollama,
                                       .base_url = "http://" + host + "/v1",
                                       .model = "writer:8b",
                                       .coordination_enabled = true};
    auto coordination = setup.manager->coordination();
    gc::RemotePoolInfo pool{.host_key = host, .label = host};
    pool.backends.push_back({.kind = gc::BackendKind::OllamaDialect,
                             .base_url = provider.base_url,
                             .status = status::Loaded{},
                             .models = {{.name = "writer:8b", .size_vram_mb = 8000}}});
    for (auto _ : state) {
        state.PauseTiming();
        // Kept fresh, as the poller and the probe keep them.
        const auto now = setup.manager->clock().monotonic_now();
        coordination->capabilities().store(
            provider.id, {.kind = gc::BackendKind::OllamaDialect, .probed_at = now});
        coordination->published_pools().publish(pool, now);
        state.ResumeTiming();
        auto admitted = gc::admit_chat_send(setup.context.pools, provider);
        benchmark::DoNotOptimize(admitted);
    }
}
BENCHMARK(chat_admission)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
