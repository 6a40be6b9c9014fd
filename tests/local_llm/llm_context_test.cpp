/*
 * Checks the default prompt texts built from project settings and the way they are written to disk
 * as context files. The first half is pure: settings go into default_context_text and the whole
 * resulting string is compared. The second half runs ensure_context_file against a temporary data
 * directory and looks at the file system and the captured log afterwards. That call returns
 * nothing the tests read, so a failure shows only as a WARN line and as files left unchanged.
 */
#include "local_llm/llm_context.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "infra/log_filter.hpp"
#include "infra/log_pipeline.hpp"
#include "infra/paths.hpp"
#include "project/project_settings.hpp"
#include "support/bare_project.hpp"
#include "support/captured_stream.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm::llm_context {
namespace {

namespace fs = std::filesystem;
using project::ProjectSettings;

// Passing {} leaves a field unset, while "" sets it to an empty string; the cases use both to show
// that they produce no line. The result is wrapped in an optional so that it can stand beside
// std::nullopt in ChatTextCase::settings.
std::optional<ProjectSettings> settings_with(std::optional<std::string> genre,
                                             std::optional<std::string> template_name,
                                             std::optional<std::string> ai_style) {
    ProjectSettings settings{.project_id = "p1"};
    settings.genre = std::move(genre);
    settings.template_ = std::move(template_name);
    settings.ai_style = std::move(ai_style);
    return settings;
}

// One set of settings and the lines expected from it; name becomes the suffix of the generated
// test's name, so it has to be unique and made of letters and digits.
struct ChatTextCase {
    const char* name;
    std::optional<ProjectSettings> settings;
    // The lines between the two fixed opening lines and the fixed closing line.
    const char* middle;
};

class DefaultChatText : public ::testing::TestWithParam<ChatTextCase> {};

TEST_P(DefaultChatText, PicksTheLinesOfTheSettings) {
    const ChatTextCase& c = GetParam();
    // Nothing is inserted around middle, so each of its lines must bring its own newline, and ""
    // means that the closing line follows the second opening line directly.
    EXPECT_EQ(default_context_text(ContextType::Chat, c.settings),
              std::string("You are a helpful writing assistant for authors.\n"
                          "Engage in conversation about the project, offer feedback, brainstorm "
                          "ideas, and answer questions about craft.\n") +
                  c.middle + "Be concise but thorough. Ask clarifying questions when needed.");
}

// The lines come out as tone, genre, template, although settings_with takes genre, template,
// style: ("Academic", "research", "technical") yields the technical tone first and the research
// line last. An unmatched style or template, such as "Formal", "poem" or "Blog", adds no line. An
// unmatched genre is named in a general sentence instead, except for "Other" and "", which stay
// silent.
INSTANTIATE_TEST_SUITE_P(
    Settings, DefaultChatText,
    ::testing::Values(
        ChatTextCase{"NoSettings", std::nullopt, ""},
        ChatTextCase{"NothingChosen", settings_with({}, {}, {}), ""},
        ChatTextCase{"EmptyAndOtherGenre", settings_with("Other", "", ""), ""},
        ChatTextCase{"EmptyGenre", settings_with("", "poem", "Formal"), ""},
        ChatTextCase{"UnknownGenreIsNamed", settings_with("Cyberpunk", {}, {}),
                     "This is a Cyberpunk project \u2014 maintain genre conventions.\n"},
        ChatTextCase{"AllThree", settings_with("Academic", "research", "technical"),
                     "Write in a precise, detailed, and accurate tone.\n"
                     "This is an Academic project \u2014 maintain scholarly tone and rigor.\n"
                     "Focus on clarity, citations, and logical organization.\n"},
        ChatTextCase{"Fiction", settings_with("Fiction", "novel", "creative"),
                     "Write in an imaginative, expressive tone with vivid prose.\n"
                     "This is a Fiction project.\n"
                     "Focus on narrative prose, character voice, and chapter flow.\n"},
        ChatTextCase{"MatchIsCaseSensitive", settings_with("drama", "Blog", "CASUAL"),
                     "This is a drama project \u2014 maintain genre conventions.\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The same three kinds of line appear here in the same order, inside the chat markup. {context}
// has to survive as literal text, and the text ends after an already closed think block in the
// assistant's turn.
TEST(DefaultInlineText, WrapsTheLinesInThePromptTemplate) {
    EXPECT_EQ(
        default_context_text(ContextType::Inline, settings_with("Biography", "blog", "casual")),
        "<|im_start|>system\nYou are a writing assistant for authors.\n"
        "Write in a conversational, relaxed tone.\n"
        "This is a Biography \u2014 maintain factual accuracy and narrative flow.\n"
        "Focus on readability, engagement, and clear structure.\n"
        "Fix grammar errors and suggest one short improvement to the prose.\n"
        "Return only the revised text, no commentary.<|im_end|>\n"
        "<|im_start|>user\n{context}<|im_end|>\n<|im_start|>assistant\n"
        "<think>\n\n</think>\n\n");
}

// A data directory with one project "p1" (its project.json only, no database),
// and the WARN lines of the context-file target.
class EnsureContextFile : public ::testing::Test {
protected:
    // The members are built before this body runs, so TOLVANE_DATA_DIR already points at the
    // temporary directory when the project is made there.
    EnsureContextFile() {
        testing::make_bare_project("p1");
        auto pipeline = std::make_shared<log::LogPipeline>(
            log::LogFilter::parse("off,studio_lib::local_llm::llm_context=warn").filter,
            system_clock());
        // Without colour codes the captured text can be searched for plain substrings.
        pipeline->add_console(m_log.get(), log::Colour::Off);
        log::install_pipeline(std::move(pipeline));
    }
    // Runs before the members are destroyed, so the installed pipeline is taken away while the
    // stream it writes to still exists.
    ~EnsureContextFile() override { log::install_pipeline(nullptr); }

    fs::path file(std::string_view project_id, ContextType type) const {
        return paths::project_dir(project_id) / ".studio" / context_file_name(type);
    }

    // Must stay ahead of m_env, whose initialiser reads its path.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    testing::CapturedStream m_log;
};

TEST_F(EnsureContextFile, CreatesTheStudioFolderAndTheFixedTextWithoutSettings) {
    ensure_context_file("p1", ContextType::Chat);
    EXPECT_EQ(testing::read_file(file("p1", ContextType::Chat)),
              default_context_text(ContextType::Chat, std::nullopt));
    // Only the requested type is written; asking for the chat file must not bring the inline one
    // along.
    EXPECT_FALSE(fs::exists(file("p1", ContextType::Inline)));
    EXPECT_EQ(m_log.text(), "");
}

TEST_F(EnsureContextFile, LeavesAnExistingFileAlone) {
    // Blank content counts as an existing file: its presence decides, not whether it holds any
    // useful text.
    testing::write_file(file("p1", ContextType::Inline), "  \n");
    ensure_context_file("p1", ContextType::Inline);
    EXPECT_EQ(testing::read_file(file("p1", ContextType::Inline)), "  \n");
}

TEST_F(EnsureContextFile, NeverCreatesAProjectFolder) {
    // An unknown name, a parent reference, a nested path and an empty id: none may lead to a new
    // folder.
    for (const char* missing : {"ghost", "..", "a/b", ""}) {
        SCOPED_TRACE(missing);
        ensure_context_file(missing, ContextType::Inline);
    }
    EXPECT_FALSE(fs::exists(paths::project_dir("ghost")));
    EXPECT_FALSE(fs::exists(paths::projects_dir() / "a"));
    EXPECT_FALSE(fs::exists(paths::data_dir().value() / ".studio"));
    EXPECT_NE(m_log.text().find("[WARN] [studio_lib::local_llm::llm_context] [llm_context] failed "
                                "to create llm_inline_context.md for ghost: Not found: Project "
                                "'ghost' not found"),
              std::string::npos)
        << m_log.text();
}

TEST_F(EnsureContextFile, AFailedWriteIsLoggedAndDropped) {
    // A file where the folder should be: the folder cannot be created (and,
    // without its project.json, the folder is no longer a project).
    fs::remove_all(paths::project_dir("p1") / ".studio");
    testing::write_file(paths::project_dir("p1") / ".studio", "not a folder");
    ensure_context_file("p1", ContextType::Chat);
    // The match stops at the colon because the reason after it is not part of what this test
    // fixes.
    EXPECT_NE(m_log.text().find("[llm_context] failed to create llm_chat_context.md for p1: "),
              std::string::npos)
        << m_log.text();
    EXPECT_EQ(testing::read_file(paths::project_dir("p1") / ".studio"), "not a folder");
}

TEST_F(EnsureContextFile, AWriteRefusedInTheProjectIsLoggedAndDropped) {
    // A dangling link under the file's name reads as no file, and the
    // create-only write will not replace it.
    fs::create_symlink("nowhere", file("p1", ContextType::Chat));
    ensure_context_file("p1", ContextType::Chat);
    EXPECT_NE(
        m_log.text().find("[llm_context] failed to create llm_chat_context.md for p1: File exists"),
        std::string::npos)
        << m_log.text();
    // is_symlink looks at the link itself, so this holds only if the write neither replaced nor
    // removed it.
    EXPECT_TRUE(fs::is_symlink(file("p1", ContextType::Chat)));
}

}  // namespace
}  // namespace tolvane::local_llm::llm_context
