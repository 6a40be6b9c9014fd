// PATCH /v1/storyboard/style-bible on a real project: the first call needs a
// medium, later calls change only what they send, refusals store nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "project/project_db.hpp"
#include "promptkit/style_bible_store.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

// Patches the style bible of one real project and compares both the replies and what was stored.
// The first test runs a fixed series of calls in which each builds on the bible left by those
// before it, and counts the host's notifications to show that refusals change nothing. The second
// sends two patches at the same moment and reads the bible from the store, since each reply alone
// could look right while one change was lost.
class StyleBibleRoute : public BridgeTest {
protected:
    StyleBibleRoute() : m_id(make_project()) {}

    // Takes the body by value, so adding the project id leaves the step table untouched.
    testing::HttpReply patch(Json body) {
        body["project_id"] = m_id;
        return call("PATCH", "/v1/storyboard/style-bible", body.dump());
    }

    std::string m_id;
};

TEST_F(StyleBibleRoute, CallsInTurnBuildTheBibleAndRefusalsKeepIt) {
    const std::string medium_message_start = "A style bible starts from its medium";
    const std::string aspect_message_start = "aspect must be one of";
    struct Step {
        Json body;
        int status;
        // The stored bible after the call, or the start of the refusal's message.
        Json bible;
        // Left empty for steps that succeed, where the whole bible is compared instead.
        std::string message_start;
    };
    // The order matters. The medium is trimmed to "ink wash", while line keeps its spaces as "
    // fine pen ". In the last step a blank aspect keeps "poster", a blank line removes that key,
    // an empty palette is stored as empty, and a null medium keeps the old one. An empty medium,
    // by contrast, is refused even when one is stored.
    const Step steps[] = {
        {{{"palette", "teal"}}, 400, nullptr, medium_message_start},
        {{{"medium", "   "}, {"aspect", "poster"}}, 400, nullptr, medium_message_start},
        {{{"medium", "  ink wash  "}},
         200,
         {{"medium", "ink wash"}, {"palette", ""}, {"light_logic", ""}, {"aspect", "screen"}},
         ""},
        {{{"aspect", "poster"}, {"line", " fine pen "}, {"palette", "teal, rust"}},
         200,
         {{"medium", "ink wash"},
          {"palette", "teal, rust"},
          {"light_logic", ""},
          {"line", " fine pen "},
          {"aspect", "poster"}},
         ""},
        {{{"aspect", "Poster"}}, 400, nullptr, aspect_message_start},
        {{{"aspect", "4:5"}}, 400, nullptr, aspect_message_start},
        {{{"medium", ""}}, 400, nullptr, medium_message_start},
        {{{"aspect", "  "}, {"line", "  "}, {"palette", ""}, {"medium", nullptr}},
         200,
         {{"medium", "ink wash"}, {"palette", ""}, {"light_logic", ""}, {"aspect", "poster"}},
         ""},
    };
    // Refused steps don't raise this count, so a notification sent for one would break the size
    // check at that very step.
    int successes = 0;
    for (const Step& step : steps) {
        const auto reply = patch(step.body);
        EXPECT_EQ(reply.status, step.status) << step.body << " " << reply.body;
        const Json answer = Json::parse(reply.body);
        if (step.status == 200) {
            ++successes;
            EXPECT_EQ(answer, step.bible) << step.body;
        } else {
            EXPECT_TRUE(std::string(answer["message"]).starts_with(step.message_start))
                << reply.body;
            EXPECT_FALSE(answer.contains("data"));
        }
        EXPECT_EQ(m_host->changes().size(), static_cast<std::size_t>(successes))
            << "one notification per stored bible";
    }
    EXPECT_EQ(m_host->changes().back(), m_id + ":assets");
    // These two go through call directly, because patch would put in the real project id. An
    // unknown project gives 404, a missing one 400.
    EXPECT_EQ(
        call("PATCH", "/v1/storyboard/style-bible", R"({"project_id":"x","medium":"y"})").status,
        404);
    EXPECT_EQ(call("PATCH", "/v1/storyboard/style-bible", R"({"medium":"x"})").status, 400);
}

// Two agents each changing one field of the bible at the same moment: neither change is lost.
TEST_F(StyleBibleRoute, PatchesOfDifferentFieldsAtOnceBothLand) {
    ASSERT_EQ(patch({{"medium", "ink wash"}}).status, 200);
    // Only builds the request; call_both_at_once sends the pair.
    const auto send = [&](Json body) {
        body["project_id"] = m_id;
        return testing::HttpCall{"PATCH", "/v1/storyboard/style-bible", body.dump()};
    };
    int lost = 0;
    for (int round = 0; round < 40; ++round) {
        // Every round uses new values, so one left over from the round before can't pass for a
        // change that landed.
        const std::string palette = "palette " + std::to_string(round);
        const std::string light = "light " + std::to_string(round);
        call_both_at_once(send({{"palette", palette}}), send({{"light_logic", light}}));
        auto bible = promptkit::load_style_bible(m_id);
        // Both layers are checked: that loading succeeded, and that a bible was found.
        ASSERT_TRUE(bible && *bible);
        if ((*bible)->palette != palette || (*bible)->light_logic != light) ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds that lost one of the two changes";
}

}  // namespace
}  // namespace tolvane::mcp_socket
