// The unload request is taken only as its exact bytes; every other body is
// refused, flagged and kept in the unload log as it came.

#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using standins::chat_host::MisuseKind;
using standins::chat_host::ReceivedUnload;

struct BodyCase {
    std::string_view name;
    std::string body;
    std::string content_type;
    std::string logged_model;

    friend void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }
};

class InexactUnloads : public ChatHostFixture, public ::testing::WithParamInterface<BodyCase> {
protected:
    void SetUp() override { start(); }
};

TEST_P(InexactUnloads, AreRefusedFlaggedAndLeaveTheModelResident) {
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    http::Response answer = post_json(at("/api/chat"), GetParam().body, GetParam().content_type);
    EXPECT_EQ(answer.status, 400) << answer.body;
    EXPECT_EQ(m_host->models().resident().size(), 1u);
    EXPECT_EQ(m_host->unloads().entries(),
              (std::vector<ReceivedUnload>{{GetParam().logged_model, GetParam().body, false}}));
    EXPECT_EQ(m_host->misuses().entries(),
              (std::vector<standins::chat_host::Misuse>{
                  {MisuseKind::InexactUnloadBody, "POST", "/api/chat"}}));
}

constexpr std::string_view JSON = "application/json";

INSTANTIATE_TEST_SUITE_P(
    Table, InexactUnloads,
    ::testing::Values(
        BodyCase{"keys_out_of_order", R"({"model":"writer:8b","keep_alive":0,"messages":[]})",
                 std::string(JSON), "writer:8b"},
        BodyCase{"white_space", R"({"keep_alive": 0, "messages": [], "model": "writer:8b"})",
                 std::string(JSON), "writer:8b"},
        BodyCase{"with_stream",
                 R"({"keep_alive":0,"messages":[],"model":"writer:8b","stream":false})",
                 std::string(JSON), "writer:8b"},
        BodyCase{"keep_alive_as_text", R"({"keep_alive":"0","messages":[],"model":"writer:8b"})",
                 std::string(JSON), "writer:8b"},
        BodyCase{"without_messages", R"({"keep_alive":0,"model":"writer:8b"})", std::string(JSON),
                 "writer:8b"},
        BodyCase{
            "a_real_chat",
            R"({"keep_alive":0,"messages":[{"role":"user","content":"hi"}],"model":"writer:8b"})",
            std::string(JSON), "writer:8b"},
        BodyCase{"without_model", R"({"keep_alive":0,"messages":[]})", std::string(JSON), ""},
        BodyCase{"not_json", "keep_alive=0", std::string(JSON), ""},
        BodyCase{"plain_text_type", R"({"keep_alive":0,"messages":[],"model":"writer:8b"})",
                 "text/plain", "writer:8b"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class ExactUnload : public ChatHostFixture {
protected:
    void SetUp() override { start(); }
};

TEST_F(ExactUnload, IsLoggedByteForByteAndFlagsNothing) {
    ASSERT_TRUE(m_host->models().load("sketch:3b"));
    const std::string body = R"({"keep_alive":0,"messages":[],"model":"sketch:3b"})";
    EXPECT_EQ(post_json(at("/api/chat"), body, "application/json; charset=utf-8").status, 200);
    EXPECT_EQ(m_host->unloads().entries(),
              (std::vector<ReceivedUnload>{{"sketch:3b", body, true}}));
    EXPECT_TRUE(m_host->misuses().entries().empty());
    EXPECT_TRUE(m_host->models().resident().empty());
}

TEST_F(ExactUnload, NameNeedingEscapesIsComparedAsTheCompactWriterWritesIt) {
    const std::string name = "team/\"quoted\":1b";
    EXPECT_EQ(standins::chat_host::unload_body(name),
              R"({"keep_alive":0,"messages":[],"model":"team/\"quoted\":1b"})");
    EXPECT_EQ(unload(name).status, 404);
    ASSERT_EQ(m_host->unloads().entries().size(), 1u);
    EXPECT_TRUE(m_host->unloads().entries()[0].exact);
}

}  // namespace
}  // namespace tolvane::testing
