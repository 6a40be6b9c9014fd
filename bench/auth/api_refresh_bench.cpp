// A hundred api_request callers at once whose stored access token has
// expired: each meets a 401, they share one refresh, and each ends with a 200
// on its second attempt. The peer in the same run is the same hundred calls
// with a live token (one attempt each, no refresh), so the figure is the
// price of the 401 round as a ratio. The refresh is held at the stand-in
// until every first attempt has arrived, so that none of them skips the 401.
//
// Prints one line per round and exits 1 when a round saw other than one
// refresh request, two attempts per caller and a 200 for every caller.
// Usage: bench_api_refresh [--rounds N]   (default 10)

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "auth/api_request.hpp"
#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/log_pipeline.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tolvane::auth::AuthState;

constexpr int CALLERS = 100;
constexpr std::string_view ME = "/v1/auth/me";
constexpr std::string_view REFRESH = "/v1/auth/refresh";

// Runs a step in place of the scripted delay on the refresh route.
class HoldTimer final : public tolvane::standins::DelayTimer {
public:
    void wait(std::chrono::milliseconds, const tolvane::standins::StopSignal&) override {
        if (step) step();
    }
    std::function<void()> step;
};

std::size_t count_requests(tolvane::standins::StandinServer& cloud, std::string_view path) {
    auto entries = cloud.request_log().entries();
    return static_cast<std::size_t>(std::ranges::count_if(
        entries,
        [path](const tolvane::standins::LoggedRequest& entry) { return entry.path == path; }));
}

struct Round {
    std::chrono::microseconds storm{};  // the hundred calls with an expired token
    std::chrono::microseconds live{};   // the same calls with a live token
    std::size_t refreshes = 0;
    std::size_t attempts = 0;
    int successes = 0;
    bool ok() const { return refreshes == 1 && attempts == 2 * CALLERS && successes == CALLERS; }
};

// The hundred callers, started together; returns the wall time and counts the 200s.
std::chrono::microseconds call_together(AuthState& state,
                                        const tolvane::auth::AccountPlaces& places,
                                        int& successes) {
    std::atomic<int> ok{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> callers;
    for (int i = 0; i < CALLERS; ++i) {
        callers.emplace_back([&] {
            while (!go) std::this_thread::yield();
            auto response =
                tolvane::auth::request_cloud_api(state, ME, "GET", std::nullopt, places);
            if (response && response->status == 200) ++ok;
        });
    }
    const auto started = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& caller : callers) caller.join();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    successes = ok;
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

std::optional<Round> run_round(const fs::path& app_dir) {
    tolvane::ManualClock clock;
    auto timer = std::make_shared<HoldTimer>();
    auto cloud =
        tolvane::standins::cloud::start_cloud_standin({.clock = &clock, .delay_timer = timer});
    if (!cloud) return std::nullopt;
    tolvane::standins::StandinServer& server = **cloud;
    AuthState state(tolvane::auth::make_auth_config(server.url("")));
    const tolvane::auth::AccountPlaces places{app_dir, clock};
    if (!tolvane::auth::register_account(state, "bench@example.org",
                                         tolvane::auth::SecretText("pw-12345678"), "Bench", true,
                                         places))
        return std::nullopt;

    Round round;
    int live_successes = 0;
    round.live = call_together(state, places, live_successes);
    if (live_successes != CALLERS) return std::nullopt;

    clock.advance(3600s);
    server.request_log().clear();
    timer->step = [&server] {
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (count_requests(server, ME) < CALLERS && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
    };
    server.faults().set("POST", std::string(REFRESH), {.delay = 1ms, .count = 1});
    round.storm = call_together(state, places, round.successes);
    round.refreshes = count_requests(server, REFRESH);
    round.attempts = count_requests(server, ME);
    return round;
}

int rounds_from(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--rounds") return std::max(1, std::atoi(argv[i + 1]));
    }
    return 10;
}

}  // namespace

int main(int argc, char** argv) {
    // The account's lines (a hundred REFRESH_SKIPPED a round) would drown the figures.
    tolvane::log::install_pipeline(std::make_shared<tolvane::log::LogPipeline>(
        tolvane::log::LogFilter::parse("off").filter, tolvane::system_clock()));
    tolvane::auth::set_auth_event_emitter(
        [](const tolvane::auth::AuthEvent&) -> tolvane::TextResult<void> { return {}; });
    std::string pattern = (fs::temp_directory_path() / "tolvane-api-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 2;
    const fs::path scratch = pattern;

    const int rounds = rounds_from(argc, argv);
    std::vector<double> ratios;
    std::vector<double> storms_ms;
    bool all_ok = true;
    for (int r = 0; r < rounds; ++r) {
        const fs::path app_dir = scratch / std::to_string(r);
        auto round = run_round(app_dir);
        if (!round) {
            std::printf("round %d: the stand-in or the sign-up failed\n", r + 1);
            all_ok = false;
            continue;
        }
        const double ratio = static_cast<double>(round->storm.count()) /
                             static_cast<double>(std::max<std::int64_t>(1, round->live.count()));
        ratios.push_back(ratio);
        storms_ms.push_back(static_cast<double>(round->storm.count()) / 1000.0);
        all_ok = all_ok && round->ok();
        std::printf(
            "round %d: %d callers, refresh requests %zu, attempts %zu, 200s %d, "
            "expired %.1f ms, live %.1f ms, ratio %.2f%s\n",
            r + 1, CALLERS, round->refreshes, round->attempts, round->successes,
            static_cast<double>(round->storm.count()) / 1000.0,
            static_cast<double>(round->live.count()) / 1000.0, ratio,
            round->ok() ? "" : "  FAILED");
    }
    if (!ratios.empty()) {
        std::ranges::sort(ratios);
        std::ranges::sort(storms_ms);
        std::printf("median over %zu rounds: expired %.1f ms, ratio expired/live %.2f\n",
                    ratios.size(), storms_ms[storms_ms.size() / 2], ratios[ratios.size() / 2]);
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    tolvane::auth::set_auth_event_emitter(nullptr);
    return all_ok ? 0 : 1;
}
