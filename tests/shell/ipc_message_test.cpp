// The page's invoke() message as the command channel reads it: a key given
// twice is refused with the reader's sentence, never read as one of its values.

#include "shell/ipc_message.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tolvane::shell {
namespace {

// One message and what reading it gives. When `refusal` is set, the command and arguments are not
// compared and stay empty; `args` is the compact dump of the parsed arguments.
struct MessageCase {
    std::string text;
    std::string refusal;  // empty: read
    std::string command;
    std::string args;
};

TEST(IpcMessage, ReadsOneCallAndRefusesRepeatedKeys) {
    // The column in a duplicate refusal is that of the closing quote of the repeated key. In the
    // first such case `{"cmd":"get_project","args":{` takes 29 characters, `"projectId":"p",`
    // brings it to 45, and the second `"projectId"` ends at 56. Repeats are found at the top
    // level, in the arguments and in objects nested in them. A call without `args` reads as one
    // with an empty object.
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

// Reading a call where its command runs gives what the full reader gives:
// the same refusal, or arguments that decode to the same value, whichever
// form the message has; the page's own key order is read as it stands.
TEST(IpcMessage, ReadsCallArgumentsAsTheFullReaderDoes) {
    // No outcome is written beside these texts: the full reader supplies it, so a case may be
    // accepted or refused as long as both readers agree. The list mixes plain calls with odd
    // numbers, lone and paired surrogates, broken escapes, a byte that is not UTF-8, deep nesting,
    // other key orders and truncated text.
    const std::string cases[] = {
        R"({"cmd":"get_platform","args":{}})",
        R"({"cmd":"save","args":{"projectId":"p","filePath":"f","content":"a\"b\\c\nd\te"}})",
        R"({"cmd":"list","args":{"b":{"c":"é"},"a":[1,-2,0,true,false,null,{},[]]}})",
        R"({"cmd":"set","args":[1,"x"]})",
        R"({"cmd":"set","args":"text"})",
        R"({"cmd":"get_project","args":{"projectId":"p","projectId":"q"}})",
        R"({"cmd":"get_project","args":{"filePath":"f","projectId":"p","filePath":"g"}})",
        R"({"cmd":"get","args":{"a":{"x":1,"y":2,"x":3}}})",
        R"({"cmd":"delete_project","cmd":"get_project","args":{}})",
        R"({"cmd":"get","args":{"a": 1}})",
        R"({"cmd":"get","args":{"a":-0}})",
        R"({"cmd":"get","args":{"a":1.5}})",
        R"({"cmd":"get","args":{"a":1e3}})",
        R"({"cmd":"get","args":{"a":01}})",
        R"({"cmd":"get","args":{"a":1234567890123456789}})",
        R"({"cmd":"get","args":{"a":"\u0041"}})",
        R"({"cmd":"get","args":{"a":"\/"}})",
        R"({"cmd":"get","args":{"a":"\ud83c"}})",
        R"({"cmd":"get","args":{"a":"\udf27\ud83c"}})",
        R"({"cmd":"get","args":{"a":"\ud83c\u0041"}})",
        R"({"cmd":"get","args":{"a":"\ud83c\n"}})",
        R"({"cmd":"get","args":{"a":"\ud83c"x}})",
        R"({"cmd":"get","args":{"a":"\u00g1"}})",
        R"({"cmd":"get","args":{"a":"\u12"}})",
        R"({"cmd":"get","args":{"a":"\x"}})",
        R"({"cmd":"get","args":{"a\n":1}})",
        R"({"cmd":"g\u0065t","args":{}})",
        "{\"cmd\":\"get\",\"args\":{\"a\":\"\xff\"}}",
        std::string(R"({"cmd":"get","args":)") + std::string(65, '[') + std::string(65, ']') + "}",
        R"({"args":{"b":1,"a":2},"cmd":"get"})",
        R"({"cmd":"get"})",
        R"({"cmd":"get","args":{}} )",
        R"({"cmd":"get","args":{},"x":1})",
        R"({"cmd":"get","args":{"a":tru}})",
        R"({"cmd":"get","args":{"a":1,}})",
        R"({"cmd":"get","args":})",
        R"({"cmd":7})",
        "not json",
    };
    for (const std::string& text : cases) {
        const auto full = read_ipc_message(text);
        // read_call_arguments rewrites the string it is given, leaving only the arguments in it on
        // success. It gets a copy, so that `text` still holds the whole message for the failure
        // output.
        std::string message = text;
        const auto read = read_call_arguments(message);
        if (!full) {
            ASSERT_FALSE(read) << text;
            EXPECT_EQ(read.error(), full.error()) << text;
            continue;
        }
        ASSERT_TRUE(read) << text << ": " << read.error();
        // Values are compared, not text, because the rewritten message keeps the page's key order
        // while the parsed object has its keys sorted. `{"b":1,"a":2}` equals its sorted form this
        // way.
        EXPECT_EQ(nlohmann::json::parse(message), full->args) << text;
    }
}

// Every escape JSON has, as a writer may write it (`JSON.stringify` writes a
// control character as `\u000b`), is taken in the one pass: the arguments
// come out as the page wrote them, its key order kept, where the full reader
// would write them again with sorted keys.
TEST(IpcMessage, TakesEveryEscapeInOnePass) {
    // Each pair is an escape as it stands in the JSON text and the characters it decodes to. The
    // raw strings keep their backslashes. The NUL is built with an explicit length, since a plain
    // literal would end at it and give an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {R"(\")", "\""},
        {R"(\\)", "\\"},
        {R"(\/)", "/"},
        {R"(\b\f\n\r\t)", "\b\f\n\r\t"},
        {R"(\u000b)", "\v"},
        {R"(\u0000)", std::string(1, '\0')},
        {R"(\u001F\u007f)", "\x1f\x7f"},
        {R"(\u00e9\u00C9)", "éÉ"},
        {R"(\u20ac\uffff)", "€\uffff"},
        {R"(\ud83c\udf27)", "\U0001F327"},
        {R"(\uD83C\uDF27\udbff\udfff)", "\U0001F327\U0010FFFF"},
    };
    for (const auto& [escaped, decoded] : cases) {
        // The letters around the escape show that nothing beside it is lost. `after` comes behind
        // `text` although it sorts before it, so arguments written anew with sorted keys would not
        // match.
        const std::string args = R"({"text":"a)" + escaped + R"(b","after":1})";
        std::string message = R"({"cmd":"save","args":)" + args + "}";
        const auto read = read_call_arguments(message);
        ASSERT_TRUE(read) << escaped << ": " << read.error();
        // The text must be unchanged, escapes included. For `\/` the message becomes
        // `{"text":"a\/b","after":1}`, with the slash still escaped, and only the parse below
        // turns it into `a/b`.
        EXPECT_EQ(message, args) << escaped;
        EXPECT_EQ(nlohmann::json::parse(message)["text"], "a" + decoded + "b") << escaped;
    }
}

TEST(IpcMessage, NamesTheCommandFromTheHeadAlone) {
    // The name is found only when the text begins with exactly `{"cmd":"` and the name is closed
    // and has no escape. What follows is not looked at, so the first case yields its name although
    // the JSON is cut off. No name does not mean a bad message: a space after the brace, or `args`
    // coming first, is valid JSON and still gives none.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"({"cmd":"save_file_with_dual_format","args":{"projectId":"p")",
         "save_file_with_dual_format"},
        {R"({"cmd":"plugin:event|listen","args":{}})", "plugin:event|listen"},
        {R"({"cmd":"list_projects"})", "list_projects"},
        {R"({"cmd":"g\u0065t","args":{}})", std::nullopt},
        {R"({"args":{},"cmd":"get"})", std::nullopt},
        {R"({ "cmd":"get"})", std::nullopt},
        {R"({"cmd":"get)", std::nullopt},
        {R"({"log":"info","text":"x"})", std::nullopt},
    };
    for (const auto& [text, name] : cases) {
        // An empty result has to be checked before it is dereferenced; the found name is made a
        // string so that both outcomes compare in one expectation.
        const auto found = call_command_name(text);
        EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, name) << text;
    }
}

}  // namespace
}  // namespace tolvane::shell
