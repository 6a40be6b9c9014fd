// Calls held in their handler, each on a connection of its own and more of
// them than the bridge has worker threads: image starts waiting on the clock
// for the row of their render, and calls whose work goes on (held in their
// change notification). Another connection's calls are answered meanwhile,
// and each held call answers as it would alone once let go.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "infra/waitable_clock.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// More than the two worker threads the bridge used to handle every call on.
constexpr int HELD = 4;
// Far past anything the tests wait for: reached only when the bridge fails.
constexpr auto GUARD = 5s;

enum class Holder { ShotStart, ReferenceStart, LongWork };

struct HeldCase {
    const char* name;
    Holder holder;
    friend void PrintTo(const HeldCase& held, std::ostream* out) { *out << held.name; }
};

// The clock comes before the bridge, which reads it from its start.
struct OnVirtualTime {
    VirtualClock clock;
};

// Renders that fail before their row: each start waits its whole time for it.
class RowlessStarts : protected OnVirtualTime, public StoryboardBridgeTest {
protected:
    RowlessStarts() : StoryboardBridgeTest(clock) {
        auto no_row = [] {
            return imagegen::BridgeTask(
                []() -> std::expected<std::string, imagegen::BridgeRunFailure> {
                    return std::unexpected(
                        imagegen::BridgeRunFailure{.error = AppError::internal("render failed")});
                });
        };
        m_shot_image_starter = [no_row](storyboard::GenerateShotImageInput, imagegen::RowInserted) {
            return no_row();
        };
        m_asset_reference_starter = [no_row](storyboard::GenerateAssetReferenceInput,
                                             imagegen::RowInserted) { return no_row(); };
    }

    testing::HttpCall shot_start() {
        return {"POST", "/v1/imagegen/shot",
                Json{{"project_id", m_project}, {"shot_id", make_shot()}, {"prompt", "a red door"}}
                    .dump()};
    }

    // Whether `count` starts wait for their rows within the guard.
    bool starts_waiting(std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + GUARD;
        while (clock.waiters() < count) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

class HeldCalls : public RowlessStarts, public ::testing::WithParamInterface<HeldCase> {
protected:
    // The held calls, one a connection.
    std::vector<testing::HttpCall> held_calls() {
        std::vector<testing::HttpCall> calls;
        for (int i = 0; i < HELD; ++i) {
            switch (GetParam().holder) {
                case Holder::ShotStart:
                    calls.push_back(shot_start());
                    break;
                case Holder::ReferenceStart:
                    calls.push_back(
                        {"POST", "/v1/imagegen/asset-reference",
                         Json{{"project_id", m_project}, {"asset_version_id", make_version(i)}}
                             .dump()});
                    break;
                case Holder::LongWork:
                    calls.push_back({"POST", "/v1/projects",
                                     Json{{"name", "Held " + std::to_string(i)}}.dump()});
                    break;
            }
        }
        return calls;
    }

    std::string make_version(int i) {
        const auto reply = call("POST", "/v1/storyboard/assets",
                                Json{{"project_id", m_project},
                                     {"asset_type", "character"},
                                     {"name", "Figure " + std::to_string(i)},
                                     {"visual_reference_prompt", "a figure in fog"}}
                                    .dump());
        return Json::parse(reply.body)["assets"][0]["current_version_id"];
    }

    bool holds_starts() const { return GetParam().holder != Holder::LongWork; }

    // True once every held call is inside its handler.
    bool all_held() {
        if (!holds_starts()) return m_host->wait_for_held_emits(HELD, GUARD);
        return starts_waiting(HELD);
    }

    // Lets the held calls go: a start waits for its row eight times 250 ms.
    void release() {
        if (!holds_starts()) return m_host->release_emits();
        for (int pause = 0; pause < 8; ++pause) {
            clock.wait_for_waiters(HELD);
            clock.advance(250ms);
        }
    }

    // When a held call never got into its handler, the pauses go on until every one has answered.
    void release_the_rest(std::vector<std::future<testing::HttpReply>>& held) {
        if (!holds_starts()) m_host->release_emits();
        const auto until = std::chrono::steady_clock::now() + GUARD;
        for (auto& reply : held) {
            while (reply.wait_for(1ms) != std::future_status::ready &&
                   std::chrono::steady_clock::now() < until) {
                if (holds_starts()) clock.advance(250ms);
            }
        }
    }
};

TEST_P(HeldCalls, NeverDelayAnotherConnectionsCall) {
    if (!holds_starts()) m_host->hold_emits();
    const auto calls = held_calls();
    std::latch go(HELD);
    std::vector<std::future<testing::HttpReply>> held;
    for (const auto& held_call : calls) {
        held.push_back(std::async(std::launch::async, [&, held_call] {
            go.arrive_and_wait();
            return testing::send_once(m_server->socket_path(), held_call);
        }));
    }
    const bool every_one_held = all_held();
    EXPECT_TRUE(every_one_held) << "the held calls waited for one another";

    std::vector<std::future<testing::HttpReply>> others;
    for (const std::string target : {"/healthz", "/v1/projects"}) {
        others.push_back(std::async(std::launch::async, [&, target] {
            return testing::send_once(m_server->socket_path(), {"GET", target});
        }));
        EXPECT_EQ(others.back().wait_for(GUARD), std::future_status::ready)
            << target << " waited behind the held calls";
    }

    if (every_one_held) release();
    release_the_rest(held);
    for (auto& other : others) EXPECT_EQ(other.get().status, 200);
    for (auto& reply : held) {
        const testing::HttpReply answer = reply.get();
        ASSERT_EQ(answer.status, 200) << answer.body;
        const Json body = Json::parse(answer.body);
        // No row appeared within the wait: the start names none.
        if (GetParam().holder == Holder::ShotStart) {
            EXPECT_TRUE(body.value("generation_id", Json("absent")).is_null()) << body;
        }
        if (GetParam().holder == Holder::ReferenceStart) {
            EXPECT_TRUE(body.value("reference_image_id", Json("absent")).is_null()) << body;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldCalls,
    ::testing::Values(HeldCase{"shot_starts_waiting_for_their_row", Holder::ShotStart},
                      HeldCase{"reference_starts_waiting_for_their_row", Holder::ReferenceStart},
                      HeldCase{"calls_whose_work_goes_on", Holder::LongWork}),
    [](const auto& test) { return std::string(test.param.name); });

using CrowdedStarts = RowlessStarts;

// Eight agents sending 40 image starts each at once, far more connections in
// their first request than the 128 the bridge once held: every start is taken
// at once and waits for its row, while another agent's connection, kept
// between its calls, is neither closed for them nor kept waiting.
TEST_F(CrowdedStarts, AKeptConnectionIsAnsweredWhile320StartsWaitForTheirRows) {
    constexpr std::size_t STARTS = 320;
    std::vector<testing::HttpCall> calls;
    for (std::size_t i = 0; i < STARTS; ++i) calls.push_back(shot_start());
    testing::UnixHttpClient kept(m_server->socket_path());
    ASSERT_EQ(kept.send({"GET", "/healthz"}).status, 200);

    std::latch go(STARTS);
    std::vector<std::future<testing::HttpReply>> starts;
    for (const auto& start : calls) {
        starts.push_back(std::async(std::launch::async, [&, start] {
            go.arrive_and_wait();
            return testing::send_once(m_server->socket_path(), start);
        }));
    }
    EXPECT_TRUE(starts_waiting(STARTS)) << clock.waiters() << " starts were taken";
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(kept.send({"GET", "/healthz"}).status, 200) << "the kept connection was closed";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);

    // Each start waits for its row eight times 250 ms.
    for (auto& reply : starts) {
        while (reply.wait_for(1ms) != std::future_status::ready) clock.advance(250ms);
        const testing::HttpReply answer = reply.get();
        EXPECT_EQ(answer.status, 200) << answer.body;
    }
}

}  // namespace
}  // namespace tolvane::mcp_socket
