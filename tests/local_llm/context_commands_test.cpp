/*
 * Calls the context commands with JSON arguments and checks each outcome twice, in the reply text
 * and in the file on disk. A shared fixture points the data directory at a temporary folder and
 * creates project "p1" there, so the paths the tests build and those the commands use meet in one
 * place. Successful reads and resets answer with the text as a JSON string while the file holds it
 * raw, so the expected text is encoded for one comparison and not for the other. The last suite
 * passes ids that name no project and checks that the disk stays as it was.
 */
#include "local_llm/context_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "local_llm/llm_context.hpp"
#include "project/project_settings.hpp"
#include "support/bare_project.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;
using llm_context::ContextType;
using testing::CommandReply;

// The result is pasted into the JSON as the contextType value, so it has to match the spelling the
// commands accept.
std::string type_name(ContextType type) {
    return type == ContextType::Inline ? "Inline" : "Chat";
}

// A data directory with one project "p1" without settings, so every default
// is the type's fixed lines.
class ContextCommands : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the environment variable already names the
    // temporary directory when the project is created.
    ContextCommands() { testing::make_bare_project("p1"); }

    static CommandReply call(std::string_view name, const std::string& arguments) {
        return testing::call_command(testing::command_named(context_command_table(), name),
                                     arguments);
    }
    static CommandReply get(ContextType type, std::string_view project_id = "p1") {
        return call("get_llm_context", args(project_id, type));
    }
    static CommandReply reset(ContextType type) {
        return call("reset_llm_context", args("p1", type));
    }
    // The content goes through the JSON encoder because it may hold line breaks or quotes; the
    // type name needs no escaping.
    static CommandReply save(ContextType type, std::string_view content) {
        return call("save_llm_context", R"({"projectId":"p1","contextType":")" + type_name(type) +
                                            R"(","content":)" +
                                            json::to_text(std::string(content)) + "}");
    }
    // The closing brace must stay the last character: the refusal test cuts it off to append a
    // content field.
    static std::string args(std::string_view project_id, ContextType type) {
        return R"({"projectId":)" + json::to_text(std::string(project_id)) + R"(,"contextType":")" +
               type_name(type) + "\"}";
    }
    static fs::path file(ContextType type) {
        return paths::project_dir("p1") / ".studio" / llm_context::context_file_name(type);
    }
    static std::string fixed(ContextType type) {
        return llm_context::default_context_text(type, std::nullopt);
    }

    // Declared before m_env, whose initialiser reads this path. Destruction runs the other way
    // round, so the directory outlives the variable's override.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

// What a read finds on disk, and whether it answers with the file or writes the default.
struct ReadCase {
    const char* name;
    std::optional<std::string> on_disk;  // nullopt: no file
    // May be true only when on_disk has a value, since the test then dereferences it for the
    // expected text.
    bool keeps_file;
};

class ContextRead : public ContextCommands, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ContextRead, AnswersTheFileOrWritesTheDefault) {
    const ReadCase& c = GetParam();
    for (ContextType type : {ContextType::Inline, ContextType::Chat}) {
        SCOPED_TRACE(type_name(type));
        if (c.on_disk) testing::write_file(file(type), *c.on_disk);
        const std::string expected = c.keeps_file ? *c.on_disk : fixed(type);
        const CommandReply reply = get(type);
        ASSERT_TRUE(reply.ok) << reply.text;
        EXPECT_EQ(reply.text, json::to_text(expected));
        EXPECT_EQ(testing::read_file(file(type)), expected);
    }
}

// Blank covers more than ASCII: U+00A0 and U+3000 count as white space too. In "caf\xe9 au lait"
// the byte E9 announces a three-byte character but a space follows, so the text is not UTF-8 and
// the default replaces it. One visible character is enough to keep a file, and its surrounding
// line breaks stay.
INSTANTIATE_TEST_SUITE_P(
    Files, ContextRead,
    ::testing::Values(ReadCase{"Missing", std::nullopt, false}, ReadCase{"Empty", "", false},
                      ReadCase{"OnlyWhiteSpace", " \t\n\r\n\u00a0\u3000", false},
                      ReadCase{"NotUtf8", "caf\xe9 au lait", false},
                      ReadCase{"UserTextIsNotTrimmed", "  Keep the tone dry.\n\n", true},
                      ReadCase{"OneVisibleCharacter", "\n.\n", true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ContextCommands, SaveStoresTheContentAndAnEmptySaveBringsTheDefaultBack) {
    ASSERT_TRUE(save(ContextType::Chat, "Answer as a script doctor.\n").ok);
    EXPECT_EQ(get(ContextType::Chat).text,
              json::to_text(std::string("Answer as a script doctor.\n")));
    // The two types have separate files, so saving one must not create the other.
    EXPECT_FALSE(fs::exists(file(ContextType::Inline)));

    const CommandReply saved = save(ContextType::Chat, "");
    ASSERT_TRUE(saved.ok) << saved.text;
    // Saving stores the content literally and answers "null"; the default text only comes back
    // with the read that follows.
    EXPECT_EQ(saved.text, "null");
    EXPECT_EQ(testing::read_file(file(ContextType::Chat)), "");
    EXPECT_EQ(get(ContextType::Chat).text, json::to_text(fixed(ContextType::Chat)));
}

TEST_F(ContextCommands, ResetReplacesTheUsersTextAndWorksWithoutAFile) {
    const CommandReply fresh = reset(ContextType::Inline);
    ASSERT_TRUE(fresh.ok) << fresh.text;
    EXPECT_EQ(fresh.text, json::to_text(fixed(ContextType::Inline)));

    ASSERT_TRUE(save(ContextType::Inline, "{context} only").ok);
    const CommandReply reset_reply = reset(ContextType::Inline);
    EXPECT_EQ(reset_reply.text, json::to_text(fixed(ContextType::Inline)));
    EXPECT_EQ(testing::read_file(file(ContextType::Inline)), fixed(ContextType::Inline));
}

TEST_F(ContextCommands, FileErrorsAnswerWithTheirOwnText) {
    // A folder under the file's name, with something in it: it can be
    // neither replaced nor removed.
    testing::write_file(file(ContextType::Chat) / "keep", "x");
    // 21 and 39 are Linux's EISDIR and ENOTEMPTY, so these texts hold on that platform. Save and
    // get fail because a directory stands where a file is expected, reset because that directory
    // is not empty.
    EXPECT_EQ(save(ContextType::Chat, "text").text, "Is a directory (os error 21)");
    EXPECT_EQ(reset(ContextType::Chat).text, "Directory not empty (os error 39)");
    EXPECT_EQ(get(ContextType::Chat).text, "Is a directory (os error 21)");
    EXPECT_TRUE(fs::exists(file(ContextType::Chat) / "keep"));
}

// Every id that is not one existing project is refused before it becomes a path.
class ContextRefusal : public ContextCommands, public ::testing::WithParamInterface<const char*> {};

TEST_P(ContextRefusal, NothingIsReadWrittenOrRemoved) {
    const std::string id = GetParam();
    // Something that a joined "../p1" or "p1/x" id would reach.
    testing::write_file(file(ContextType::Inline), "mine");
    const std::string arguments = args(id, ContextType::Inline);
    // Drops the final brace and adds the field, turning {..."contextType":"Inline"} into
    // {..."contextType":"Inline","content":"overwritten"}.
    const std::string with_content =
        arguments.substr(0, arguments.size() - 1) + R"(,"content":"overwritten"})";
    const std::string refusal = "Not found: Project '" + id + "' not found";
    for (const auto& [name, body] :
         {std::pair{"get_llm_context", arguments}, std::pair{"save_llm_context", with_content},
          std::pair{"reset_llm_context", arguments}}) {
        SCOPED_TRACE(name);
        const CommandReply reply = call(name, body);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text, refusal);
    }
    EXPECT_EQ(testing::read_file(file(ContextType::Inline)), "mine");
    // The one entry is "p1" itself, so an id such as "ghost" has not brought a new project folder
    // into being.
    EXPECT_EQ(std::distance(fs::directory_iterator(paths::projects_dir()), {}), 1);
    EXPECT_FALSE(fs::exists(paths::data_dir().value() / ".studio"));
    EXPECT_FALSE(fs::exists(paths::projects_dir() / ".studio"));
}

// "p1/../p1" would resolve to the existing project if it were joined to a path, yet it is refused
// as well: the id has to be the project's own, not merely lead to it.
INSTANTIATE_TEST_SUITE_P(Ids, ContextRefusal,
                         ::testing::Values("ghost", "..", ".", "", "p1/.studio", "../p1",
                                           "p1/../p1"));

}  // namespace
}  // namespace tolvane::local_llm
