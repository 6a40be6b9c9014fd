// The shot still run's own cost around a render that takes no time: a
// freeform still of a 1024×1024 canvas on the cloud route against the cloud
// stand-in (checks, the generating row, the exchange, the still written, its
// thumbnail decoded and encoded, the rendered row, the re-read). Each run is
// paired with the same exchange made alone, so that the stand-in's drawing
// and the HTTP round trip can be taken out: the pipeline's own share is the
// difference of the two medians.
//
//   bench_shot_still [runs]    (default 20)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "cloud/cloud_standin.hpp"
#include "imagegen/cloud_render.hpp"
#include "imagegen/generation_services.hpp"
#include "imagegen/shot_image_run.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "infra/waitable_clock.hpp"
#include "project/projects.hpp"
#include "storyboard/shot_store.hpp"

// Sets up a signed-in account, a project and a shot under a temporary home, then times two calls
// per run: the cloud exchange alone and the full shot image run with the same prompt and size. The
// same services serve both, so the difference of their medians is what the run adds around the
// exchange. Any failure prints its reason and ends the program with 1, so the figures cover
// successful runs alone.
int main(int argc, char** argv) {
    using namespace tolvane;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // The process id in the name keeps two benchmarks running at once out of each other's data.
    const auto home = std::filesystem::temp_directory_path() /
                      ("tolvane-shot-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "data");
    ::setenv("TOLVANE_DATA_DIR", (home / "data").c_str(), 1);

    // This emitter drops each event and reports success, so signing in needs no listener. It is
    // taken out again at the end.
    auth::set_auth_event_emitter([](const auth::AuthEvent&) -> TextResult<void> { return {}; });
    auto cloud = standins::cloud::start_cloud_standin({});
    // The comma operator prints the message, discards fprintf's result and returns 1; the checks
    // below do the same.
    if (!cloud)
        return std::fprintf(stderr, "cloud stand-in: %s\n", cloud.error().display().c_str()), 1;
    auth::AuthState auth_state(auth::make_auth_config((*cloud)->url("")));
    const auth::AccountPlaces places{home, system_clock()};
    if (!auth::register_account(auth_state, "bench@example.org", auth::SecretText("pw-12345678"),
                                "Bench", true, places))
        return std::fprintf(stderr, "could not sign in\n"), 1;
    auto project = project::create_project("Bench", "user-1");
    if (!project) return std::fprintf(stderr, "project: %s\n", project.error().message.c_str()), 1;
    auto shot = storyboard::create_shot({.project_id = project->id,
                                         .file_path = "chapter.md",
                                         .start_paragraph_id = "p1",
                                         .end_paragraph_id = "p2"});
    if (!shot) return std::fprintf(stderr, "shot: %s\n", shot.error().display().c_str()), 1;

    Runtime runtime;
    ManagedState app;
    imagegen::GenerationServices services{.runtime = runtime,
                                          .app = app,
                                          .auth = auth_state,
                                          .places = places,
                                          .clock = system_waitable_clock(),
                                          .render = {}};
    auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    // Takes a copy, so the caller's list keeps its order. For an even count it picks the upper of
    // the two middle values: index 10 of 20.
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::vector<double> millis;
    std::vector<double> exchange_millis;
    for (int i = 0; i < runs; ++i) {
        const auto exchange_start = std::chrono::steady_clock::now();
        // The run's number is part of the prompt, so no two runs ask for the same picture, while
        // the two calls within one run do.
        auto picture = imagegen::request_cloud_image(
            services, "a lighthouse at dusk " + std::to_string(i), 1024, 1024, {}, project->id);
        if (!picture)
            return std::fprintf(stderr, "exchange failed: %s\n", picture.error().message.c_str()),
                   1;
        exchange_millis.push_back(since(exchange_start));
        const auto start = std::chrono::steady_clock::now();
        auto row =
            imagegen::generate_shot_image({.project_id = project->id,
                                           .shot_id = shot->id,
                                           .prompt = "a lighthouse at dusk " + std::to_string(i),
                                           .width = 1024,
                                           .height = 1024},
                                          services);
        // Read before the result is checked, so the check is not part of the time.
        const double took = since(start);
        // Getting a row back is not enough: a run may return one with another status, and that
        // counts as a failure too.
        if (!row || row->status != "rendered")
            return std::fprintf(stderr, "run failed: %s\n",
                                row ? row->status.c_str() : row.error().error.display().c_str()),
                   1;
        millis.push_back(took);
    }
    const double whole = median(millis);
    const double exchange = median(exchange_millis);
    // Sorted in place for the p90 below, which takes index 18 of 20 runs and index 0 of a single
    // one.
    std::sort(millis.begin(), millis.end());
    std::printf("shot still, 1024x1024 on the cloud stand-in, %d runs: p50 %.1f ms, p90 %.1f ms\n",
                runs, whole, millis[millis.size() * 9 / 10]);
    // This subtracts one median from the other and is not the median of the paired differences.
    // With medians of 90 ms and 60 ms it prints 30 ms.
    std::printf("the exchange alone: p50 %.1f ms; the pipeline's own share: %.1f ms\n", exchange,
                whole - exchange);
    auth::set_auth_event_emitter(nullptr);
    // The runtime stops before the home directory is deleted, so work still in hand does not lose
    // its files midway.
    runtime.shutdown(std::chrono::seconds(5));
    std::filesystem::remove_all(home);
    return 0;
}
