// A line the page writes to the program's log is told apart from a call: only
// {"log": level, "text": text} with a known level, nothing beside.

#include "shell/page_log_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane::shell {
namespace {

TEST(PageLogLine, ReadsALevelAndATextAndNothingElse) {
    struct Case {
        std::string message;
        std::optional<log::Level> level;  // nullopt: not a log line
        std::string text;
    };
    const Case cases[] = {
        {R"({"log":"error","text":"[GridPreview] the clip would not play: decoder missing"})",
         log::Level::Error, "[GridPreview] the clip would not play: decoder missing"},
        {R"({"text":"slow","log":"warn"})", log::Level::Warn, "slow"},
        {R"({"log":"info","text":""})", log::Level::Info, ""},
        // Told apart by the first key, however the line is written.
        {" {\n \"text\" : \"spaced\", \"log\": \"info\" }", log::Level::Info, "spaced"},
        {R"({"\u006cog":"info","text":"escaped"})", log::Level::Info, "escaped"},
        {R"({"log":"debug","text":"x"})", std::nullopt, ""},
        {R"({"log":"error","text":7})", std::nullopt, ""},
        {R"({"log":"error"})", std::nullopt, ""},
        {R"({"log":"error","text":"x","cmd":"get_platform"})", std::nullopt, ""},
        {R"({"cmd":"get_platform","args":{}})", std::nullopt, ""},
        {"not json", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto line = read_page_log_line(c.message);
        ASSERT_EQ(line.has_value(), c.level.has_value()) << c.message;
        if (!line) continue;
        EXPECT_EQ(line->level, *c.level) << c.message;
        EXPECT_EQ(line->text, c.text) << c.message;
    }
}

}  // namespace
}  // namespace tolvane::shell
