#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

using testing::DispatchHarness;
using testing::Reply;

TEST(Dispatcher, ExactNamesOnly) {
    DispatchHarness harness;
    const char* unknown[] = {"",
                             "get_tre",
                             "Get_tree",
                             "get-tree",
                             "get_tree ",
                             "get_treee",
                             "list_asset_reference_images_for_versionss"};
    for (const char* name : unknown) {
        bool handled = true;
        Reply reply = harness.call(name, "{}", &handled);
        EXPECT_FALSE(handled) << name;
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text, std::string("command ") + name + " not found");
    }
    bool handled = false;
    harness.call("get_tree", "{}", &handled);
    EXPECT_TRUE(handled);
}

TEST(Dispatcher, UnbuiltSubsystemIsRefusedByName) {
    DispatchHarness harness;
    bool handled = false;
    Reply reply = harness.call("format_markdown", R"({"content":"# x"})", &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text,
              "command `format_markdown` is not available yet: the shell subsystem is not built");
}

TEST(Dispatcher, ThrowingBodyStillAnswersOnce) {
    // A required record argument given as a string is the codec's refusal; a
    // body that throws is answered by the wrapper's guard (see wrappers test).
    DispatchHarness harness;
    Reply reply = harness.call("save_project_settings", R"({"input":"x"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.count, 1);
}

}  // namespace
}  // namespace tolvane::app
