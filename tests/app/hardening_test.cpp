// What the command channel must never do: echo a decoded value (passwords and
// API keys pass through these decoders). The wrapper's own guarantees (valid
// JSON, one answer) are tested with the command kit.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

using testing::DispatchHarness;
using testing::Reply;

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

}  // namespace
}  // namespace tolvane::app
