// list_shots of a whole project with its stills, over the bridge's socket: a
// project of 20 documents with 20 shots each, every shot with one item and one
// still, as an agent's storyboard of 400 shots and their first renders (an
// answer of some 500 KB), and a project of the same shots with two items and
// three stills each (some 850 KB). Measured alone and beside an agent's
// bursts (16 calls at once, one connection each, then the next burst:
// document reads, shot listings of one document, health checks and shot title
// changes); the peer is the health call on the same socket, the floor every
// call pays. Each benchmark times its calls one by one and reports the median
// and the slowest in milliseconds, and the answer's bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/token_store.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_server.hpp"
#include "mcp_socket/tool_telemetry.hpp"
#include "project/projects.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/still_render_rows.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/bench_data_dir.hpp"
#include "support/unix_http_client.hpp"

namespace {

namespace fs = std::filesystem;
namespace sb = tolvane::storyboard;
using tolvane::testing::HttpCall;
using tolvane::testing::HttpReply;
using tolvane::testing::UnixHttpClient;

// Set-up and the agent's choice of document both wrap at this number, so the agent asks only for
// chapters that were written.
constexpr int DOCUMENTS = 20;
constexpr int SHOTS_PER_DOCUMENT = 20;
// Must be at least SHOTS_PER_DOCUMENT, because shot s is tied to paragraph s. With 40 paragraphs
// and 20 shots, the second half of each document has none.
constexpr int PARAGRAPHS_PER_DOCUMENT = 40;
constexpr int BURST = 16;

// Ends the process when a set-up step fails, since timings over a half-filled project would mean
// nothing. It hands back the whole result for the caller to unwrap, and must(false, ...) serves as
// a plain abort with a message.
template <class T>
T must(T result, const char* what) {
    if (!result) {
        std::fprintf(stderr, "set-up failed: %s\n", what);
        std::abort();
    }
    return result;
}

// Stands in for the application: change notices are accepted and dropped, the speech engine
// reports not ready, and there is no narration or timestamp state to hand out.
class QuietHost final : public tolvane::mcp_socket::BridgeHost {
public:
    tolvane::TextResult<void> emit_data_changed(
        const tolvane::mcp_socket::McpDataChanged&) override {
        return {};
    }
    tolvane::project::DirtyTimestamps* dirty_timestamps() override { return nullptr; }
    bool speech_engine_ready() override { return false; }
    tolvane::audio::NarrationState* narration() override { return nullptr; }
};

// Used by both the set-up and the agent, so that they name the same files.
std::string document(int index) {
    return "chapter-" + std::to_string(index) + ".md";
}

// The blank line after each sentence separates the paragraphs, whose ids the shots are then tied
// to.
std::string document_text() {
    std::string text;
    for (int p = 0; p < PARAGRAPHS_PER_DOCUMENT; ++p) {
        text += "Paragraph " + std::to_string(p) +
                " of the chapter, where the rain keeps falling on the harbour.\n\n";
    }
    return text;
}

// The bridge on the benchmark's data folder, signed in.
struct Bridge {
    Bridge() {
        const fs::path root = tolvane::bench::bench_data_dir().path();
        fs::create_directories(root / "projects");
        // The tokens go into the same app folder that the bridge state names below, and are
        // written before the server starts.
        must(tolvane::auth::write_stored_tokens({"bench", tolvane::auth::SecretText("access"), 1,
                                                 tolvane::auth::SecretText("refresh"), 1},
                                                root / "app"),
             "sign-in");
        tolvane::mcp_socket::BridgeState state{
            std::make_shared<QuietHost>(),
            std::make_shared<tolvane::mcp_socket::RecordingCrashReportClient>(false),
            tolvane::mcp_socket::RunRegistry{}, std::make_shared<std::mutex>(), root / "app"};
        server = must(tolvane::mcp_socket::BridgeServer::start(root / "run" / "mcp.sock",
                                                               std::move(state)),
                      "bridge start")
                     .value();
    }
    // Stops the server while the object still exists; the pointer is released only afterwards.
    ~Bridge() { server->stop(); }

    std::unique_ptr<tolvane::mcp_socket::BridgeServer> server;
};

// One server for the whole run, started on first use. The benchmarks, the set-up and the agent's
// threads all reach it through here for the socket path.
Bridge& bridge() {
    static Bridge started;
    return started;
}

HttpReply call(UnixHttpClient& client, const std::string& method, const std::string& target,
               std::optional<std::string> body = std::nullopt) {
    return client.send(HttpCall{method, target, std::move(body), {}});
}

// A project of DOCUMENTS documents with SHOTS_PER_DOCUMENT shots each, every
// shot with `items` items and `stills` stills.
struct ListedProject {
    // The id has to be set before fill runs, as the assets, documents, shots and stills are all
    // stored under it.
    ListedProject(int items, int stills) {
        id = must(tolvane::project::create_project("Listed", "bench"), "project")->id;
        fill(items, stills);
    }

    // Works in order of dependency: assets first, because shots and items refer to their versions,
    // then each document, then its shots with their items and stills. Documents go through the
    // bridge, whose reply gives the paragraph ids; the rest is written straight to the stores.
    void fill(int items, int stills) {
        UnixHttpClient client(bridge().server->socket_path());
        std::vector<std::string> versions;
        std::vector<std::string> assets;
        // One asset per item slot, shared by all shots: item i of any shot refers to assets[i] and
        // versions[i], so the two lists must stay in step.
        for (int a = 0; a < items; ++a) {
            auto asset = must(
                sb::create_asset({.project_id = id, .name = "prop " + std::to_string(a)}), "asset");
            assets.push_back(asset->id);
            versions.push_back(asset->versions.at(0).id);
        }
        // One database handle serves all the stills, instead of one opened for each of up to 1,200
        // rows.
        auto db = must(sb::open_storyboard_db(id), "database").value();
        for (int d = 0; d < DOCUMENTS; ++d) {
            const auto written = call(
                client, "PUT", "/v1/files",
                nlohmann::json{
                    {"project_id", id}, {"file_path", document(d)}, {"content", document_text()}}
                    .dump());
            if (written.status != 200) must(false, "document");
            const auto paragraphs = nlohmann::json::parse(written.body)["paragraphs"];
            for (int s = 0; s < SHOTS_PER_DOCUMENT; ++s) {
                // Start and end are the same paragraph, so each shot covers exactly one. at()
                // throws if the document came back with fewer paragraphs than shots.
                const std::string paragraph = paragraphs.at(s)["id"];
                // The subject is the first asset's version; a project made with no items leaves it
                // unset.
                auto shot =
                    must(sb::create_shot(
                             {.project_id = id,
                              .file_path = document(d),
                              .start_paragraph_id = paragraph,
                              .end_paragraph_id = paragraph,
                              .beat_description = "The keeper climbs the stairs of the "
                                                  "lighthouse while the storm builds.",
                              .subject_asset_version_id =
                                  versions.empty() ? std::nullopt : std::optional(versions[0])}),
                         "shot");
                // Kept in creation order, so shot s of document d sits at d * 20 + s. The agent
                // picks its shots from this list.
                shots.push_back(shot->id);
                for (int i = 0; i < items; ++i) {
                    must(sb::add_shot_item({.project_id = id,
                                            .shot_id = shot->id,
                                            .asset_id = assets[i],
                                            .asset_version_id = versions[i]}),
                         "item");
                }
                for (int g = 0; g < stills; ++g) add_still(db, shot->id, g);
            }
        }
    }

    // Takes a still through two stages, inserted as generating and then finished with its size and
    // dimensions. Only rows are written: no image is made for image_path.
    void add_still(sb::StoryboardDb& db, const std::string& shot_id, int index) const {
        sb::StoryboardShotGeneration row;
        // The shot's id in front keeps the still ids apart across shots, where index starts again
        // at 0.
        row.id = shot_id + "-still-" + std::to_string(index);
        row.shot_id = shot_id;
        row.project_id = id;
        row.status = "generating";
        row.image_path = row.id + ".png";
        row.prompt_used = "a lighthouse in a storm, cinematic";
        row.seed_used = 1000 + index;
        // Index 0 gives day 01 and index 2 day 03, so the stills of one shot differ in time. One
        // digit is appended after a fixed zero, which holds for an index up to 8.
        row.created_at = "2026-12-0" + std::to_string(index + 1) + "T10:00:00Z";
        row.backend = "comfyui";
        must(sb::insert_still_render(db, row), "still");
        must(sb::finish_still_render(db, row.id, {.file_size = 1, .width = 1024, .height = 576},
                                     std::chrono::system_clock::now()),
             "still end");
    }

    // Names no document, so the answer covers the whole project; the agent's own listings add a
    // file_path to narrow it to one.
    std::string listing() const {
        return "/v1/storyboard/shots?project_id=" + id + "&include_generations=true";
    }

    std::string id;
    std::vector<std::string> shots;
};

// Static, so the 400 shots are created once, however often the benchmark function is entered, and
// are shared by the runs with and without the agent.
const ListedProject& agents_storyboard() {
    static const ListedProject project(1, 1);
    return project;
}

// The same 400 shots, but with 800 items and 1,200 stills.
const ListedProject& busier_storyboard() {
    static const ListedProject project(2, 3);
    return project;
}

// Times each call and reports p50 and p100 in ms and the last answer's size.
void timed(benchmark::State& state, const std::string& target) {
    UnixHttpClient client(bridge().server->socket_path());
    std::vector<double> millis;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The clock is read right around the call, so neither making the client nor storing the
        // sample counts towards these figures.
        const auto start = std::chrono::steady_clock::now();
        const HttpReply reply = call(client, "GET", target);
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (reply.status != 200) state.SkipWithError(("answered " + reply.body).c_str());
        bytes = reply.body.size();
    }
    std::sort(millis.begin(), millis.end());
    // The lower median: of 10 sorted calls it takes index 4, the fifth, and of 11 index 5, the
    // middle one. With a single call the median and the slowest are the same.
    state.counters["p50_ms"] = millis[(millis.size() - 1) / 2];
    state.counters["p100_ms"] = millis.back();
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void peer_get_health(benchmark::State& state) {
    timed(state, "/healthz");
}

using Storyboard = const ListedProject& (*)();

// The storyboard arrives as a function, so its project is built when the benchmark runs and not at
// registration. Being an argument of timed, it is complete before the first measured call.
void list_shots(benchmark::State& state, Storyboard storyboard) {
    timed(state, storyboard().listing());
}

// The agent's bursts, until stopped: every call of a burst on a connection of its own.
class BusyAgent {
public:
    explicit BusyAgent(const ListedProject& project)
        : m_project(project), m_thread([this] { run(); }) {}
    // The flag is looked at only between bursts, so the join waits for the burst in flight.
    // Afterwards no thread uses the project or this object.
    ~BusyAgent() {
        m_stop = true;
        m_thread.join();
    }

private:
    // Sixteen calls give four of each kind. In round 0 documents 0, 4, 8 and 12 are read while 1,
    // 5, 9 and 13 are listed, and each round moves on by one document.
    HttpCall call_of(int round, int index) const {
        const std::string& id = m_project.id;
        const std::string file = document((round + index) % DOCUMENTS);
        switch (index % 4) {
            case 0:
                return {"GET", "/v1/files?project_id=" + id + "&file_path=" + file, {}, {}};
            case 1:
                return {"GET",
                        "/v1/storyboard/shots?project_id=" + id + "&file_path=" + file +
                            "&include_generations=true",
                        {},
                        {}};
            case 2:
                return {"GET", "/healthz", {}, {}};
            default: {
                // Takes four shots per round: 3, 7, 11 and 15, then 19, 23, 27 and 31. After 25
                // rounds it is back at shot 3, now with the title "take 25", so a revisit still
                // changes the stored text.
                const std::string& shot =
                    m_project.shots[(round * BURST + index) % m_project.shots.size()];
                return {"POST",
                        "/v1/storyboard/shots",
                        nlohmann::json{{"project_id", id},
                                       {"shot_id", shot},
                                       {"title", "take " + std::to_string(round)}}
                            .dump(),
                        {}};
            }
        }
    }

    void run() {
        for (int round = 0; !m_stop; ++round) {
            std::vector<std::thread> calls;
            for (int index = 0; index < BURST; ++index) {
                // Captures round and index by value, because the loop goes on changing index while
                // the threads run.
                calls.emplace_back([this, round, index] {
                    tolvane::testing::send_once(bridge().server->socket_path(),
                                                call_of(round, index));
                });
            }
            // Joining here keeps at most one burst in flight and makes the threads finish before
            // their vector goes away.
            for (auto& call : calls) call.join();
        }
    }

    // Only a reference: the project has to outlive the agent, which the static storyboards do.
    const ListedProject& m_project;
    std::atomic<bool> m_stop{false};
    // Declared last so that the project reference and the stop flag are initialised before the
    // thread starts to read them.
    std::thread m_thread;
};

void list_shots_beside_agent(benchmark::State& state, Storyboard storyboard) {
    // Lives until the function returns, so bursts run throughout the timing. They ask about the
    // same project that is being listed, its titles changing meanwhile.
    BusyAgent agent(storyboard());
    timed(state, storyboard().listing());
}

}  // namespace

// The CPU column is the whole process's, the bridge's threads included.
BENCHMARK(peer_get_health)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
// Wall-clock time decides the iteration count, as the calling thread mostly waits for the bridge's
// threads to answer.
BENCHMARK_CAPTURE(list_shots, agents_storyboard, agents_storyboard)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(list_shots, busier_storyboard, busier_storyboard)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
// Process CPU time is not asked for here, since it would also count the agent's own client
// threads.
BENCHMARK_CAPTURE(list_shots_beside_agent, agents_storyboard, agents_storyboard)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(list_shots_beside_agent, busier_storyboard, busier_storyboard)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
