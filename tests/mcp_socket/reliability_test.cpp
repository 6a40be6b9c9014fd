// Many agents at once: 1,000 calls from 50 connections, reads mixed with
// 1 MB writes. Every call is answered exactly once and no file is ever seen
// half-written; the bridge's own process gives the load's memory back. Then
// the production routes under load: narration runs, image runs on the cloud
// stand-in, shot and asset upserts and their listings, every run polled to
// its end and nothing outside the project touched.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "bridge_host_process.hpp"
#include "imagegen/services_fixture.hpp"
#include "poll_json.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int CONNECTIONS = 50;
constexpr int CALLS_EACH = 20;
// With five files for 50 connections, agents that differ by a multiple of five meet on the same
// file at the same call number, so ten of them share each file and reads overlap writes.
constexpr int FILES = 5;
constexpr std::size_t MIB = 1024 * 1024;

std::string file_name(int file) {
    return "f" + std::to_string(file) + ".txt";
}

// A file is whole when it is one of the contents written to it, all of it.
bool is_whole(const std::string& text) {
    // The size is compared first, so `front()` is not reached for an empty string. The search then
    // looks for a byte other than the first: a MiB that starts with 'b' and goes on with 'g' is
    // torn, and so is a file cut short. Which letter fills it does not matter, as long as there is
    // only one.
    return text.size() == MIB && text.find_first_not_of(text.front()) == std::string::npos;
}

testing::HttpCall write_call(const std::string& project_id, const std::string& file,
                             std::string content) {
    return {"PUT", "/v1/files",
            Json{{"project_id", project_id}, {"file_path", file}, {"content", std::move(content)}}
                .dump()};
}

// A torn read arrives with status 200, so it is counted in `answered` as well. `answered` and
// `failures` add up to the calls made; `torn_reads` stands outside that sum.
struct LoadTally {
    int answered = 0;
    int failures = 0;
    int torn_reads = 0;
};

// Every agent on a keep-alive connection of its own; all connections are
// closed when this returns.
LoadTally run_agents(const fs::path& socket, const std::string& project_id) {
    std::atomic<int> answered{0};
    std::atomic<int> failures{0};
    std::atomic<int> torn_reads{0};
    std::vector<std::thread> agents;
    for (int agent = 0; agent < CONNECTIONS; ++agent) {
        agents.emplace_back([&, agent] {
            testing::UnixHttpClient client(socket);
            for (int i = 0; i < CALLS_EACH; ++i) {
                // Agent and call number together choose the file, so each agent moves through all
                // five: agent 3 on its call 4 takes (3 + 4) % 5, which is f2.txt.
                const std::string file = file_name((agent + i) % FILES);
                testing::HttpReply reply;
                // Of an agent's 20 calls, five are writes, five are health checks and ten are
                // reads. Over 50 agents that makes 250 writes, 250 health checks and 500 reads.
                if (i % 4 == 0) {
                    // The letters run from 'b' to 'u' and leave out 'a', which the tests seed the
                    // files with. Agents that write one file at the same call number mostly use
                    // different letters: on call 0, agents 0, 5, 10 and 15 all write f0.txt, with
                    // 'b', 'g', 'l' and 'q'. A mix of two such writes is therefore visible to
                    // `is_whole`.
                    const char fill = static_cast<char>('b' + (agent + i) % 20);
                    reply = client.send(write_call(project_id, file, std::string(MIB, fill)));
                } else if (i % 4 == 1) {
                    reply = client.send({"GET", "/healthz"});
                } else {
                    reply = client.send(
                        {"GET", "/v1/files?project_id=" + project_id + "&file_path=" + file});
                    // The content is looked at only in a 200 reply, since a refusal carries no
                    // file; it is counted as a failure below.
                    if (reply.status == 200 && !is_whole(Json::parse(reply.body)["content"])) {
                        ++torn_reads;
                    }
                }
                if (reply.status == 200)
                    ++answered;
                else
                    ++failures;
            }
        });
    }
    // The threads hold references to the counters above, so all must have ended before the totals
    // are read and the locals go away.
    for (auto& agent : agents) agent.join();
    return {answered.load(), failures.load(), torn_reads.load()};
}

// Shared by the in-process load and the memory test. The torn reads need a check of their own
// because such a read still counts as answered.
void expect_every_call_answered(const LoadTally& tally) {
    EXPECT_EQ(tally.answered, CONNECTIONS * CALLS_EACH);
    EXPECT_EQ(tally.failures, 0);
    EXPECT_EQ(tally.torn_reads, 0);
}

TEST_F(BridgeTest, ThousandConcurrentCallsAreEachAnsweredOnceAndFilesStayWhole) {
    const std::string id = make_project();
    // The files are filled before the load because an agent may read a file that no other agent
    // has written yet: agent 0 reads f2.txt on its call 2. They are written straight to disk, not
    // by a call to the bridge, which would add to the breadcrumbs counted at the end.
    for (int file = 0; file < FILES; ++file) {
        testing::write_file(project_folder(id) / file_name(file), std::string(MIB, 'a'));
    }
    expect_every_call_answered(run_agents(m_server->socket_path(), id));
    for (int file = 0; file < FILES; ++file) {
        // Reads the disk directly once all agents are done, so the last write to each file is
        // checked too, whether or not an agent read it afterwards.
        EXPECT_TRUE(is_whole(testing::read_file(project_folder(id) / file_name(file))));
    }
    // Every call made one breadcrumb: none was answered twice or lost.
    EXPECT_EQ(m_reports->breadcrumbs().size(), static_cast<std::size_t>(CONNECTIONS * CALLS_EACH));
}

// 24 agents with 25 calls each make 600 calls. `routes()` has eight entries, so each route gets 75
// of them.
constexpr int PRODUCTION_AGENTS = 24;
constexpr int PRODUCTION_CALLS_EACH = 25;
constexpr int DOCUMENTS = 3;
constexpr int SHOTS = 6;
constexpr int ASSETS = 3;

// One route of the production mix: the request of a given call number, and
// whether the route starts a background run (and may then be refused with
// `busy_code` while that target's run is going).
struct ProductionRoute {
    std::string name;
    // One function is called by many agents at once. It builds a new request from the number and
    // only reads the fixture's members, and it must stay that way, as no lock is held around it.
    std::function<testing::HttpCall(int n)> request;
    // Empty for a route that starts no run. A 409 from such a route is unexpected, and its
    // successes are not counted as runs started.
    std::string busy_code;
};

// Each call raises `calls` and exactly one of the other outcomes: `answered`, `busy`, or a new
// entry in `unexpected`. `runs_started` is the part of `answered` that began a background run.
struct RouteCounts {
    int calls = 0;
    int answered = 0;
    int busy = 0;
    int runs_started = 0;
    std::vector<std::string> unexpected;
};

// Every file and folder under `root` but those of `project`, with each file's
// size and modification time.
std::map<std::string, std::string> listing_outside(const fs::path& root, const fs::path& project) {
    // Keyed by the path relative to `root` and kept sorted, so two listings compare equal whatever
    // order the directory is walked in.
    std::map<std::string, std::string> listing;
    // The loop holds the iterator itself, which a range-based loop would hide, because skipping a
    // folder is done through it.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path() == project) {
            // `continue` alone would leave out only the project folder's own entry; the walk would
            // still go down into it and list its files.
            it.disable_recursion_pending();
            continue;
        }
        // Kept for what is neither a regular file nor a folder, such as a socket, which has no
        // size to ask for.
        std::string facts = "other";
        if (it->is_regular_file()) {
            facts = std::to_string(it->file_size()) + "@" +
                    std::to_string(it->last_write_time().time_since_epoch().count());
        } else if (it->is_directory()) {
            // A folder is noted without its time, since that time changes with the entries
            // directly in it. Added, removed or rewritten files show up through their own entries.
            facts = "folder";
        }
        listing[fs::relative(it->path(), root).string()] = facts;
    }
    return listing;
}

// `SetUp` makes the documents, shots and assets that the load works on, `routes` turns a call
// number into a request for one of them, and `run_production_agents` sends the mix and counts the
// replies. The members are filled before the agents start and only read while they run, so they
// need no lock.
class ProductionLoad : public StoryboardBridgeTest {
protected:
    void SetUp() override {
        m_cloud.start();
        m_shot_image_starter = imagegen::shot_image_starter(m_cloud.services());
        m_asset_reference_starter = imagegen::asset_reference_starter(m_cloud.services());
        ASSERT_EQ(send("PATCH", "/v1/projects/settings", {{"enable_tts", true}}).status, 200);
        m_speaker = answer("POST", "/v1/narration/speakers",
                           {{"name", "Narrator"}, {"voice", "af_bella"}})["speaker_id"];
        for (int doc = 0; doc < DOCUMENTS; ++doc) {
            write_document(document(doc), "Dawn.\n\nThe boats.\n\nThe pier.\n\nFog.\n");
        }
        for (int shot = 0; shot < SHOTS; ++shot) m_shots.push_back(make_shot());
        for (int asset = 0; asset < ASSETS; ++asset) {
            const Json created = answer("POST", "/v1/storyboard/assets",
                                        {{"asset_type", "character"},
                                         {"name", "Figure " + std::to_string(asset)},
                                         {"visual_reference_prompt", "a figure in fog"}});
            // The reply holds a list, and the new asset is its first entry. The asset id serves
            // the updates and the version id the image runs; both are appended in the same round,
            // so an index means the same asset in both vectors.
            m_assets.push_back(created["assets"][0]["asset_id"]);
            m_versions.push_back(created["assets"][0]["current_version_id"]);
        }
        // Drops the changes announced during setup, because the test later counts narration
        // changes and compares them with the runs the load started.
        m_host->clear();
    }
    void TearDown() override { m_cloud.stop(); }

    // Takes any call number and wraps it onto the documents: 7 gives doc1.md.
    static std::string document(int n) { return "doc" + std::to_string(n % DOCUMENTS) + ".md"; }
    testing::HttpReply send(const std::string& method, const std::string& target, Json body) {
        body["project_id"] = m_project;
        return call(method, target, body.dump());
    }
    Json answer(const std::string& method, const std::string& target, Json body) {
        const auto reply = send(method, target, std::move(body));
        // An EXPECT, because gtest's ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_EQ(reply.status, 200) << target << ": " << reply.body;
        return Json::parse(reply.body);
    }
    // Only builds the request. The agents send it over their own connections, while `send` above
    // goes through the fixture's `call`.
    testing::HttpCall post(const std::string& target, Json body) const {
        body["project_id"] = m_project;
        return {"POST", target, body.dump()};
    }

    // An agent picks a route by call number modulo the length of this list, so the position
    // decides which numbers a route gets: the first has 0, 8, 16 and so on. Adding an entry
    // changes that share and the targets each route meets. The functions refer to the fixture,
    // which must outlive the agents.
    std::vector<ProductionRoute> routes() const {
        const std::string project = "project_id=" + m_project;
        return {
            {"narrate_file",
             [=, this](int n) {
                 return post(
                     "/v1/narration/jobs",
                     {{"file_path", document(n)}, {"speaker_id", m_speaker}, {"force", true}});
             },
             "narration_in_progress"},
            {"generate_shot_image",
             [=, this](int n) {
                 // This route gets the numbers 1, 9, 17 and so on, which are all odd, so with six
                 // shots the requests go to shots 1, 3 and 5, 25 to each. Repeats on one shot are
                 // what can meet a run still going.
                 return post("/v1/imagegen/shot",
                             {{"shot_id", m_shots[n % SHOTS]}, {"prompt", "boats in fog"}});
             },
             "generation_in_progress"},
            {"generate_asset_reference",
             [=, this](int n) {
                 return post("/v1/imagegen/asset-reference",
                             {{"asset_version_id", m_versions[n % ASSETS]}});
             },
             "generation_in_progress"},
            {"upsert_shot",
             [=, this](int n) {
                 // Call 11 gives shot 5 the title "Take 11". The shots updated here are the same
                 // ones that are being rendered, so updates and image runs overlap on one record.
                 return post("/v1/storyboard/shots", {{"shot_id", m_shots[n % SHOTS]},
                                                      {"title", "Take " + std::to_string(n)}});
             },
             ""},
            {"upsert_asset",
             [=, this](int n) {
                 return post("/v1/storyboard/assets",
                             {{"asset_id", m_assets[n % ASSETS]},
                              {"description", "seen " + std::to_string(n)}});
             },
             ""},
            {"list_shots",
             [=](int) {
                 return testing::HttpCall{
                     "GET", "/v1/storyboard/shots?include_generations=true&" + project};
             },
             ""},
            {"get_narration",
             [=](int n) {
                 return testing::HttpCall{"GET",
                                          "/v1/narration?" + project + "&file_path=" + document(n)};
             },
             ""},
            {"list_assets",
             [=](int) {
                 return testing::HttpCall{
                     "GET", "/v1/storyboard/assets?include_reference_images=true&" + project};
             },
             ""},
        };
    }

    // Sends the whole mix and returns the counts by route name once every agent has ended. A route
    // is entered in the map by its first call.
    std::map<std::string, RouteCounts> run_production_agents() {
        // Built once before the threads start and shared by them as a constant.
        const auto mix = routes();
        std::mutex mutex;
        std::map<std::string, RouteCounts> counts;
        std::vector<std::thread> agents;
        for (int agent = 0; agent < PRODUCTION_AGENTS; ++agent) {
            agents.emplace_back([&, agent] {
                testing::UnixHttpClient client(m_server->socket_path());
                for (int i = 0; i < PRODUCTION_CALLS_EACH; ++i) {
                    // Gives each call of the load a number of its own, from 0 to 599. Agent 2 on
                    // its call 3 has 53, and 53 % 8 is 5, the `list_shots` route.
                    const int n = agent * PRODUCTION_CALLS_EACH + i;
                    const ProductionRoute& route = mix[static_cast<std::size_t>(n) % mix.size()];
                    const auto reply = client.send(route.request(n));
                    // Taken only after the reply is in, so the lock covers the counting and not
                    // the call. Held around `send`, it would let one request through at a time and
                    // there would be no load.
                    std::lock_guard lock(mutex);
                    RouteCounts& tally = counts[route.name];
                    ++tally.calls;
                    const Json body = Json::parse(reply.body, nullptr, false);
                    if (reply.status == 200) {
                        ++tally.answered;
                        // A 200 with "nothing_to_do" began no run, and counting it would break the
                        // later comparison of runs started with runs ended.
                        if (!route.busy_code.empty() &&
                            body.value("status", "") != "nothing_to_do") {
                            ++tally.runs_started;
                        }
                    } else if (reply.status == 409 && !route.busy_code.empty() &&
                               body.value("error_code", "") == route.busy_code) {
                        ++tally.busy;
                    } else {
                        // Also takes a 409 that carries another code or comes from a route without
                        // a busy code. The status and raw body are kept for the failure message.
                        tally.unexpected.push_back(std::to_string(reply.status) + " " + reply.body);
                    }
                }
            });
        }
        for (auto& agent : agents) agent.join();
        return counts;
    }

    // An entry without a `pending_job` counts as not running, and an empty list gives true.
    static bool none_running(const Json& entries) {
        return std::ranges::none_of(entries, [](const Json& entry) {
            return entry.value("pending_job", Json::object()).value("status", "") == "running";
        });
    }

    imagegen::CloudServices m_cloud;
    std::string m_speaker;
    std::vector<std::string> m_shots;
    std::vector<std::string> m_assets;
    // The version each asset had when it was created, at the same index as in `m_assets`.
    std::vector<std::string> m_versions;
};

TEST_F(ProductionLoad, RunsAndUpsertsUnderLoadAreEachAnsweredOnceAndEveryRunEnds) {
    const fs::path project = project_folder(m_project);
    // Listed after `SetUp`, so what the setup itself created outside the project is part of the
    // starting state.
    const auto before = listing_outside(m_root.path(), project);
    // Setup goes through the bridge too, so the load's records are measured as a difference from
    // the counts here.
    const std::size_t crumbs_before = m_reports->breadcrumbs().size();
    const std::size_t events_before = m_reports->events().size();

    const auto counts = run_production_agents();
    // Both differences are taken before the polling below, because each poll is a call as well and
    // would add records of its own.
    const std::size_t crumbs = m_reports->breadcrumbs().size() - crumbs_before;
    const std::size_t events = m_reports->events().size() - events_before;

    // Polled to the end: every document's narration, every shot's and
    // version's render.
    for (int doc = 0; doc < DOCUMENTS; ++doc) {
        const Json state = wait_for_narration(m_project, document(doc));
        for (const Json& paragraph : state["paragraphs"]) {
            EXPECT_EQ(paragraph["status"], "rendered") << state;
            EXPECT_TRUE(fs::is_regular_file(std::string(paragraph["audio_path"]))) << paragraph;
        }
    }
    const Json shots =
        poll_json(m_server->socket_path(),
                  "/v1/storyboard/shots?include_generations=true&project_id=" + m_project,
                  [](const Json& body) { return none_running(body["shots"]); });
    // For assets the pending job sits on each version, not on the asset, so the versions are
    // checked one list at a time. The three indexes match `ASSETS`; a change to that number has to
    // be made here too.
    const Json assets =
        poll_json(m_server->socket_path(),
                  "/v1/storyboard/assets?include_reference_images=true&project_id=" + m_project,
                  [](const Json& body) {
                      return none_running(body["assets"][0]["versions"]) &&
                             none_running(body["assets"][1]["versions"]) &&
                             none_running(body["assets"][2]["versions"]);
                  });
    // Asks the registry itself, besides the listings. The slash after the project id keeps another
    // project whose id begins the same way from matching.
    for (RunKind kind : {RunKind::Narration, RunKind::ShotImage, RunKind::AssetReference}) {
        EXPECT_FALSE(m_runs.any_running_with_prefix(kind, m_project + "/"));
    }

    int calls = 0;
    int busy = 0;
    for (const auto& [name, tally] : counts) {
        calls += tally.calls;
        busy += tally.busy;
        EXPECT_EQ(tally.answered + tally.busy, tally.calls) << name;
        // gtest evaluates what is streamed only when the check fails, so `front()` is not called
        // on an empty list.
        EXPECT_TRUE(tally.unexpected.empty()) << name << ": " << tally.unexpected.front();
    }
    EXPECT_EQ(calls, PRODUCTION_AGENTS * PRODUCTION_CALLS_EACH);
    // Each call left one record, a success or a refusal: none answered twice or lost.
    EXPECT_EQ(crumbs, static_cast<std::size_t>(calls - busy));
    EXPECT_EQ(events, static_cast<std::size_t>(busy));

    // Every image run started ended in one rendered file on disk.
    int stills = 0;
    for (const Json& shot : shots["shots"]) {
        for (const Json& still : shot["generations"]) {
            ++stills;
            EXPECT_EQ(still["status"], "rendered") << still;
            EXPECT_TRUE(fs::is_regular_file(std::string(still["image_path"]))) << still;
        }
    }
    int references = 0;
    for (const Json& asset : assets["assets"]) {
        for (const Json& version : asset["versions"]) {
            // A version without the key adds no images instead of ending the test with an
            // exception.
            for (const Json& image : version.value("reference_images", Json::array())) {
                ++references;
                EXPECT_EQ(image["status"], "rendered") << image;
                EXPECT_TRUE(fs::is_regular_file(std::string(image["image_path"]))) << image;
            }
        }
    }
    // `at` throws for a name that is not in the map, so a renamed route shows up here instead of
    // comparing with zero.
    EXPECT_EQ(stills, counts.at("generate_shot_image").runs_started);
    EXPECT_EQ(references, counts.at("generate_asset_reference").runs_started);
    // Each narration run announces its end once; nothing else in the load does.
    const auto changes = m_host->changes();
    const int narration_ends =
        static_cast<int>(std::ranges::count(changes, m_project + ":narration"));
    EXPECT_EQ(narration_ends, counts.at("narrate_file").runs_started);

    // Compared only after the runs have been waited for, so a file that a run wrote late would be
    // seen as well.
    EXPECT_EQ(listing_outside(m_root.path(), project), before);

    std::cout << "production load: " << calls << " calls\n";
    for (const auto& [name, tally] : counts) {
        std::cout << "  " << name << ": " << tally.calls << " calls, " << tally.answered
                  << " answered, " << tally.busy << " refused while running";
        std::cout << ", " << tally.runs_started << " runs started\n";
    }
    std::cout << "  runs finished: narration " << narration_ends << ", shot stills " << stills
              << ", reference images " << references << "\n";
}

// Reads the resident size from Linux's status file, where the line looks like "VmRSS:    51200
// kB". Dropping the six characters of the label leaves a number that `stol` reads past the blanks,
// stopping at the unit: 51200. Gives -1 when the file cannot be read or has no such line.
long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// Measured in the host program, so that the agents' own buffers are not counted.
TEST(BridgeMemory, TheBridgeProcessIsBackNearItsStartAfterTheLoad) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    // The load's peak is about 100 MB over the start; what stays after it is
    // what the threads' allocator arenas keep: 25 to 45 MB on an idle machine,
    // 74 MB seen on a loaded one, where more threads run at once and each
    // keeps an arena. A thread per connection kept over 250 MB.
    constexpr long MARGIN_KIB = 128 * 1024;
    // Declared before the host, so it is destroyed after it: the folder outlasts the process
    // object that works in it.
    testing::TempDir root(testing::TempRoot::Short);
    HostProcess host = spawn_host(root.path());
    // The host prints its socket path as a line of output, which has to be read before the output
    // is discarded.
    const fs::path socket = host.line();
    ASSERT_FALSE(socket.empty());
    host.discard_output();
    testing::UnixHttpClient setup(socket);
    const auto created = setup.send({"POST", "/v1/projects", R"({"name":"Load"})"});
    ASSERT_EQ(created.status, 200);
    const std::string id = Json::parse(created.body)["id"];
    for (int file = 0; file < FILES; ++file) {
        // The same seeding as in the first test, but sent through the bridge.
        ASSERT_EQ(setup.send(write_call(id, file_name(file), std::string(MIB, 'a'))).status, 200);
    }
    // One large write first, as an application that has run a while has seen:
    // once a block of several megabytes is freed, the allocator serves blocks
    // of a megabyte from the threads' arenas instead of mappings of their own,
    // so what those arenas keep shows in the resident size.
    ASSERT_EQ(setup.send(write_call(id, "large.txt", std::string(6 * MIB, 'z'))).status, 200);
    // Measured after the seeding and the large write, so their memory belongs to the starting
    // level.
    const long rss_before = resident_kib(host.pid);

    expect_every_call_answered(run_agents(socket, id));
    // Shows that the host still answers before it is measured. For a process that has ended
    // `resident_kib` gives -1, which would satisfy the bound below.
    ASSERT_EQ(setup.send({"GET", "/healthz"}).status, 200);
    const long rss_after = resident_kib(host.pid);
    RecordProperty("rss_before_kib", std::to_string(rss_before));
    RecordProperty("rss_after_kib", std::to_string(rss_after));
    std::cout << "bridge RSS before " << rss_before << " KiB, after " << rss_after << " KiB\n";
    // A start at 40,000 KiB allows up to 171,072 KiB after the load. Only growth is bounded;
    // ending lower than the start passes.
    EXPECT_LE(rss_after, rss_before + MARGIN_KIB);
}

}  // namespace
}  // namespace tolvane::mcp_socket
