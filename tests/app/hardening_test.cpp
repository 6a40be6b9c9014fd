// What the command channel must never do: echo a decoded value (passwords and
// API keys pass through these decoders), write invalid JSON text, or leave a
// call without its one reply.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/command_wrappers.hpp"
#include "app/decode_reason.hpp"
#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

using testing::DispatchHarness;
using testing::Reply;

TEST(DecodeReason, QuotedValuesAreRemoved) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(invalid type: string "hunter2", expected u32)", "invalid type: string, expected u32"},
        {R"(invalid type: string "a \"q\", expected x", expected u32)",
         "invalid type: string, expected u32"},
        {"invalid value: integer `-1`, expected u32", "invalid value: integer, expected u32"},
        {"invalid type: floating point `2.5`, expected i32",
         "invalid type: floating point, expected i32"},
        {"unknown variant `sk-secret`, expected one of `vllm`, `ollama`",
         "unknown variant, expected one of `vllm`, `ollama`"},
        {"unknown variant `a`, expected`, expected one of `x`",
         "unknown variant, expected one of `x`"},
        {"missing field `apiKey`", "missing field `apiKey`"},
        {"invalid length 3, expected a tuple of size 2",
         "invalid length 3, expected a tuple of size 2"},
    };
    for (auto [reason, redacted] : cases) EXPECT_EQ(redact_values(reason), redacted) << reason;
}

TEST(Hardening, RejectionsNeverQuoteTheValue) {
    DispatchHarness harness;
    const std::pair<std::string, std::string> calls[] = {
        {"flux_generate", R"({"prompt":"p","width":"hunter2"})"},
        {"get_project", R"({"projectId":{"password":"hunter2"}})"},
        {"save_project_settings", R"({"input":{"projectId":"p","targetWordCount":"hunter2"}})"},
    };
    for (const auto& [name, arguments] : calls) {
        Reply reply = harness.call(name, arguments);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text.find("hunter2"), std::string::npos) << reply.text;
        EXPECT_NE(reply.text.find("invalid argument `"), std::string::npos) << reply.text;
    }
}

struct Measure {
    double value = 0;
    float ratio = 0;
    std::string label;
};
BOOST_DESCRIBE_STRUCT(Measure, (), (value, ratio, label))

Measure odd_measure() {
    return {std::numeric_limits<double>::infinity(), std::nanf(""), "bad \xff byte"};
}
TextResult<int> throwing_body() {
    throw std::runtime_error("secret detail");
}

struct Capture final : ReplyChannel {
    Reply* out;
    explicit Capture(Reply* reply) : out(reply) {}
    void resolve(std::string text) override { *out = {true, std::move(text), out->count + 1}; }
    void reject(std::string text) override { *out = {false, std::move(text), out->count + 1}; }
};

TEST(Hardening, EncoderWritesValidJsonForNonFiniteFloatsAndBadUtf8) {
    Reply reply;
    ManagedState state;
    CommandRequest request{"odd", "{}", Responder(std::make_unique<Capture>(&reply))};
    invoke<&odd_measure>(request, {}, state);
    ASSERT_TRUE(reply.ok);
    nlohmann::json parsed = nlohmann::json::parse(reply.text);  // throws on invalid UTF-8
    EXPECT_TRUE(parsed["value"].is_null());
    EXPECT_TRUE(parsed["ratio"].is_null());
    EXPECT_EQ(parsed["label"], "bad \xEF\xBF\xBD byte");
}

TEST(Hardening, ThrowingBodyAnswersOnceWithoutItsText) {
    Reply reply;
    ManagedState state;
    CommandRequest request{"boom", "{}", Responder(std::make_unique<Capture>(&reply))};
    invoke<&throwing_body>(request, {}, state);
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "command `boom` failed unexpectedly");
}

TEST(Hardening, ResponderThatNeverAnsweredRejectsOnce) {
    Reply reply;
    { Responder responder(std::make_unique<Capture>(&reply)); }
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    Reply twice;
    Responder responder(std::make_unique<Capture>(&twice));
    responder.resolve("1");
    responder.reject("again");
    EXPECT_EQ(twice.count, 1);
    EXPECT_TRUE(twice.ok);
}

}  // namespace
}  // namespace tolvane::app
