// The page's invoke() message as the command channel reads it: a key given
// twice is refused with the reader's sentence, never read as one of its values.

#include "shell/ipc_message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::shell {
namespace {

struct MessageCase {
    std::string text;
    std::string refusal;  // empty: read
    std::string command;
    std::string args;
};

TEST(IpcMessage, ReadsOneCallAndRefusesRepeatedKeys) {
    const MessageCase cases[] = {
        {R"({"cmd":"get_project","args":{"projectId":"p"}})", "", "get_project",
         R"({"projectId":"p"})"},
        {R"({"cmd":"list_projects"})", "", "list_projects", "{}"},
        {R"({"cmd":"get_project","args":{"projectId":"p","projectId":"q"}})",
         "duplicate field `projectId` at line 1 column 56", "", ""},
        {R"({"cmd":"set_telemetry_consent","args":{"consent":{"crash_reporting":true,"crash_reporting":false}}})",
         "duplicate field `crash_reporting` at line 1 column 90", "", ""},
        {R"({"cmd":"delete_project","cmd":"get_project","args":{}})",
         "duplicate field `cmd` at line 1 column 29", "", ""},
        {"not json", "malformed message", "", ""},
        {R"(["get_project"])", "malformed message", "", ""},
        {R"({"cmd":7})", "malformed message", "", ""},
    };
    for (const MessageCase& c : cases) {
        auto message = read_ipc_message(c.text);
        if (!c.refusal.empty()) {
            ASSERT_FALSE(message) << c.text;
            EXPECT_EQ(message.error(), c.refusal) << c.text;
            continue;
        }
        ASSERT_TRUE(message) << c.text << ": " << message.error();
        EXPECT_EQ(message->command, c.command);
        EXPECT_EQ(message->args.dump(), c.args);
    }
}

// The shim's usual message is taken as it stands only where the full reader,
// its arguments written compact, gives the same command and the same text.
TEST(IpcMessage, TakesTheCompactFormAsItStandsAndNothingElse) {
    struct Case {
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {R"({"cmd":"get_platform","args":{}})", true},
        {R"({"cmd":"save","args":{"content":"a\"b\\c\nd\te","projectId":"p"}})", true},
        {R"({"cmd":"list","args":{"a":[1,-2,0,true,false,null,{},[]],"b":{"c":"é"}}})", true},
        {R"({"cmd":"set","args":[1,"x"]})", true},
        {R"({"cmd":"set","args":"text"})", true},
        // What a compact writer would write otherwise, or not at all.
        {R"({"cmd":"get_project","args":{"projectId":"p","filePath":"f"}})", false},
        {R"({"cmd":"get_project","args":{"projectId":"p","projectId":"q"}})", false},
        {R"({"cmd":"get","args":{"a": 1}})", false},
        {R"({"cmd":"get","args":{"a":-0}})", false},
        {R"({"cmd":"get","args":{"a":1.5}})", false},
        {R"({"cmd":"get","args":{"a":1e3}})", false},
        {R"({"cmd":"get","args":{"a":01}})", false},
        {R"({"cmd":"get","args":{"a":1234567890123456789}})", false},
        {R"({"cmd":"get","args":{"a":"\u0041"}})", false},
        {R"({"cmd":"get","args":{"a":"\/"}})", false},
        {R"({"cmd":"get","args":{"a\n":1}})", false},
        {R"({"cmd":"g\u0065t","args":{}})", false},
        {"{\"cmd\":\"get\",\"args\":{\"a\":\"\xff\"}}", false},
        {std::string(R"({"cmd":"get","args":)") + std::string(65, '[') + std::string(65, ']') + "}",
         false},
        {R"({"args":{},"cmd":"get"})", false},
        {R"({"cmd":"get"})", false},
        {R"({"cmd":"get","args":{}} )", false},
        {R"({"cmd":"get","args":{},"x":1})", false},
        {R"({"cmd":"get","args":{"a":tru}})", false},
        {R"({"cmd":"get","args":{"a":1,}})", false},
        {R"({"cmd":"get","args":})", false},
    };
    for (const Case& c : cases) {
        const auto compact = read_compact_ipc_message(c.text);
        ASSERT_EQ(compact.has_value(), c.taken) << c.text;
        if (!compact) continue;
        const auto full = read_ipc_message(c.text);
        ASSERT_TRUE(full) << c.text << ": " << full.error();
        EXPECT_EQ(compact->command, full->command) << c.text;
        EXPECT_EQ(compact->args_json, full->args.dump()) << c.text;
    }
}

}  // namespace
}  // namespace tolvane::shell
