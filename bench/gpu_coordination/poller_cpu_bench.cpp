// The CPU cost of idle polling: three covered hosts (an image server and a
// chat host on one port each), each with its poller on the real clock for
// a span of wall time (60 s unless the first argument says otherwise). Each
// poller thread reads its own CPU time (RUSAGE_THREAD) when it stops, so the
// stand-ins' threads in the same process are not counted.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "chat_host/host_pool.hpp"
#include "gpu_coordination/poller.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tolvane;
using namespace tolvane::gpu_coordination;

double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds span{argc > 1 ? std::atoi(argv[1]) : 60};
    std::vector<std::unique_ptr<standins::chat_host::HostPool>> hosts;
    for (int i = 0; i < 3; ++i) {
        auto host = standins::chat_host::HostPool::start({.comfy = {.path_prefix = "/comfy"}});
        if (!host) return 1;
        hosts.push_back(std::move(*host));
    }
    auto state = std::make_shared<GpuCoordinationState>();
    CancellationToken stop;
    std::vector<std::atomic<double>> cpu(hosts.size());
    std::vector<std::thread> pollers;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        PollTarget target{.key = "host" + std::to_string(i),
                          .label = "host",
                          .comfy_base_url = hosts[i]->comfy().base_url(),
                          .chat = ChatTarget{.provider_id = "p" + std::to_string(i),
                                             .label = "Box",
                                             .base_url = hosts[i]->chat().openai_base_url(),
                                             .management_root = hosts[i]->chat().base_url()}};
        pollers.emplace_back([&, i, target] {
            run_host_poller(target, state, stop, {});
            cpu[i] = thread_cpu_seconds();
        });
    }
    std::this_thread::sleep_for(span);
    stop.cancel();
    double total = 0;
    for (std::size_t i = 0; i < pollers.size(); ++i) {
        pollers[i].join();
        total += cpu[i];
    }
    std::printf("pollers of %zu idle hosts over %lld s: %.3f s CPU, %.4f %% of one core\n",
                hosts.size(), static_cast<long long>(span.count()), total,
                100.0 * total / static_cast<double>(span.count()));
    return 0;
}
