// Node schemas from the image server stand-in: the schema of a known class,
// every sentence of a failed fetch, the class as one path segment, and the
// class probe's answers with the warnings they leave.

#include "comfy_client/node_schema.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "comfy_log.hpp"
#include "comfyui/comfy_standin.hpp"
#include "expected_sentence.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::Fault;
using standins::comfyui::ComfyStandin;

// Only the quick limit is cut short. The silence row runs into it and its sentence says 0.2s,
// while the 10s request and transfer limits leave the other answers plenty of time.
constexpr ServerTimeouts SHORT{.request = 10s, .quick = 200ms, .transfer = 10s};

class NodeSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = ComfyStandin::start({});
        ASSERT_TRUE(started.has_value()) << started.error().display();
        m_standin = std::move(*started);
    }

    std::string base() const { return m_standin->base_url(); }
    ComfyServer server() const { return ComfyServer(base(), SHORT); }
    // A fault on every /object_info request for `class_type`.
    void script(const std::string& class_type, Fault fault) {
        m_standin->server().faults().set("GET", object_info_path(class_type), std::move(fault));
    }

    std::unique_ptr<ComfyStandin> m_standin;
};

TEST_F(NodeSchemaTest, AKnownClassAnswersItsSchema) {
    const auto schema = fetch_node_schema(server(), "KSampler");
    ASSERT_TRUE(schema.has_value()) << schema.error().message;
    EXPECT_TRUE(schema->contains("input"));
    EXPECT_EQ(m_standin->server().request_log().entries().at(0).path, "/object_info/KSampler");
}

// The escapes are needed to keep the class whole: a bare '/' would split it into two segments and
// a bare '?' would start a query. '/' becomes %2F, the space %20, '?' %3F and '%' %25, while the
// message still quotes the class as it was given.
TEST_F(NodeSchemaTest, TheClassTravelsAsOnePathSegment) {
    const auto schema = fetch_node_schema(server(), "Pack/Node v2?%");
    ASSERT_FALSE(schema.has_value());
    EXPECT_EQ(m_standin->server().request_log().entries().at(0).path,
              "/object_info/Pack%2FNode%20v2%3F%25");
    // The stand-in decoded the one segment back to the class and did not know it.
    EXPECT_EQ(schema.error().message,
              "This ComfyUI has no node class 'Pack/Node v2?%', so Tolvane can't build an "
              "openable workflow from it. Install the node pack it comes from, then try again.");
}

// NodeSchemaTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FetchNodeSchemaFailure : public NodeSchemaTest,
                               public ::testing::WithParamInterface<FaultSentence> {};

TEST_P(FetchNodeSchemaFailure, SaysWhatWentWrong) {
    // The fault must be in place before the fetch, which sends its request at once.
    script("KSampler", GetParam().fault);
    const auto schema = fetch_node_schema(server(), "KSampler");
    ASSERT_FALSE(schema.has_value());
    expect_sentence(schema.error().message, GetParam().expected, base());
}

// Shared by the rows whose 200 answer is valid JSON but holds no object under exactly this class
// name.
const std::string NO_KSAMPLER =
    "This ComfyUI has no node class 'KSampler', so Tolvane can't build an openable workflow "
    "from it. Install the node pack it comes from, then try again.";

// The class name is matched by case, so "ksampler" does not count as KSampler, and an entry of
// [1,2] is as good as none. The 500 row sends a valid "{}" and still gets the status sentence, so
// the status is judged before the body.
INSTANTIATE_TEST_SUITE_P(
    Answers, FetchNodeSchemaFailure,
    ::testing::Values(FaultSentence{"an empty object", {.status = 200, .body = "{}"}, NO_KSAMPLER},
                      FaultSentence{"the class holding no object",
                                    {.status = 200, .body = R"({"KSampler":[1,2]})"},
                                    NO_KSAMPLER},
                      FaultSentence{"another class only",
                                    {.status = 200, .body = R"({"ksampler":{"input":{}}})"},
                                    NO_KSAMPLER},
                      FaultSentence{"not an object", {.status = 200, .body = "[]"}, NO_KSAMPLER},
                      FaultSentence{
                          "a refusal",
                          {.status = 500, .body = "{}"},
                          "ComfyUI /object_info/KSampler answered 500 Internal Server Error"},
                      FaultSentence{"a body that is not JSON",
                                    {.status = 200, .body = "<html>"},
                                    "{base} did not return a schema for 'KSampler': …"},
                      FaultSentence{"silence past the quick limit",
                                    {.break_answer = BreakAnswer::NeverAnswer},
                                    "No response from {base} within 0.2s."},
                      FaultSentence{"a dropped connection",
                                    {.break_answer = BreakAnswer::DropConnection},
                                    "Could not reach {base}: …"}));

struct ProbeCase {
    std::string what;
    std::string class_type;
    std::optional<Fault> fault;
    ClassPresence presence;
    // The one warning expected, or empty for none.
    std::string warning;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProbeCase. It makes a failed row print its description.
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.what;
}

class ObjectInfoHasClass : public NodeSchemaTest,
                           public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ObjectInfoHasClass, AnswersAndWarnsOnlyOnFailure) {
    const ProbeCase& c = GetParam();
    if (c.fault) script(c.class_type, *c.fault);
    // Made before the probe and read after it, so that the text covers the warnings of this one
    // call.
    ComfyLog log;
    EXPECT_EQ(object_info_has_class(server(), c.class_type), c.presence);
    if (c.warning.empty()) {
        EXPECT_EQ(log.text(), "");
    } else {
        EXPECT_NE(log.text().find("[WARN] [comfy] " + c.warning), std::string::npos) << log.text();
        // The first and the last "[WARN]" are at the same place only if there is one. With none at
        // all both searches give npos and agree too, so the check above has to find the warning
        // first.
        EXPECT_EQ(log.text().find("[WARN]"), log.text().rfind("[WARN]")) << "one warning";
    }
}

// An empty object is a clear answer, Missing, and an array is NotAnObject; neither warns. A 404 is
// not read as Missing but as CouldNotTell, like bad JSON and silence, and each of these leaves a
// warning. The expected texts stop before the parts that vary, such as the parser's wording after
// "error=" or the address after "from ".
INSTANTIATE_TEST_SUITE_P(
    Answers, ObjectInfoHasClass,
    ::testing::Values(
        ProbeCase{"a known class", "MiniMaxH3ImageToVideo", std::nullopt, ClassPresence::Present,
                  ""},
        ProbeCase{"an unknown class: an empty object", "NoSuchNode", std::nullopt,
                  ClassPresence::Missing, ""},
        ProbeCase{"an array", "KSampler", Fault{.status = 200, .body = "[1]"},
                  ClassPresence::NotAnObject, ""},
        ProbeCase{"a 404", "KSampler", Fault{.status = 404, .body = "{}"},
                  ClassPresence::CouldNotTell,
                  "ComfyUI /object_info answered non-200 class=KSampler status=404 Not Found"},
        ProbeCase{"a body that is not JSON", "KSampler", Fault{.status = 200, .body = "nope"},
                  ClassPresence::CouldNotTell,
                  "unreadable /object_info response class=KSampler error="},
        ProbeCase{"silence", "KSampler", Fault{.break_answer = BreakAnswer::NeverAnswer},
                  ClassPresence::CouldNotTell,
                  "could not ask ComfyUI about a node class class=KSampler error=No response "
                  "from "}));

}  // namespace
}  // namespace tolvane::imagegen::comfy
