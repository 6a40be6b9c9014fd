// The dashboard's commands, whose work grows with the user's library, through
// the dispatcher: their work runs off the calling thread (the window's), so a
// synchronous command is answered while theirs waits for a blocking worker,
// and their answer is the one the page always had. (The knowledge search,
// which grows with the project, is the knowledge suite's.)

#include <gtest/gtest.h>

#include <future>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

using nlohmann::json;
using testing::DispatchHarness;
using testing::PendingReply;
using testing::Reply;

struct LibraryCommand {
    const char* name;
    // The call's arguments for the project of this id.
    json (*arguments)(const std::string& project_id);
    // Whether the answer is the one for a new project.
    bool (*fresh_answer)(const json& answer);
};

class LibraryWorkDispatch : public ::testing::TestWithParam<LibraryCommand> {};

TEST_P(LibraryWorkDispatch, RunsOffTheCallingThreadAndAnswersAsBefore) {
    DispatchHarness harness;
    const Reply created = harness.call("create_project", R"({"name":"Film","userId":"u"})");
    ASSERT_TRUE(created.ok) << created.text;
    const std::string id = json::parse(created.text)["id"];

    // Every blocking worker waits on the gate, so the command's work cannot run before it opens.
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    for (int worker = 0; worker < 2; ++worker)
        harness.runtime().spawn_blocking([opened] { opened.wait(); });

    const PendingReply pending = harness.start(GetParam().name, GetParam().arguments(id).dump());
    const Reply speech = harness.call("get_tts_content", R"({"content":"Go @potion."})");
    EXPECT_EQ(speech.text, R"("Go potion.")");
    EXPECT_FALSE(pending.answered());

    gate.set_value();
    const Reply answered = pending.wait();
    ASSERT_TRUE(answered.ok) << answered.text;
    EXPECT_EQ(answered.count, 1);
    EXPECT_TRUE(GetParam().fresh_answer(json::parse(answered.text))) << answered.text;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LibraryWorkDispatch,
    ::testing::Values(
        LibraryCommand{"list_projects", [](const std::string&) { return json::object(); },
                       [](const json& projects) {
                           return projects.size() == 1 && projects[0]["name"] == "Film";
                       }},
        LibraryCommand{"get_writing_stats", [](const std::string&) { return json::object(); },
                       [](const json& stats) {
                           return stats["words_this_week"] == 0 &&
                                  stats["daily_word_counts"].size() == 7;
                       }},
        LibraryCommand{"get_project_settings",
                       [](const std::string& id) {
                           return json{{"projectId", id}};
                       },
                       [](const json& settings) { return settings.is_null(); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::app
